// Breaks the resource files in many ways, each in its own copy of the resources folder, and
// takes the whole app through every screen of each copy in a child process. A broken file must
// stop the app with one line, "FILE:LINE: what is wrong", and a non-zero status; a broken image
// must leave its place empty with one warning that names it. Never a crash, never a hang.

#include "platform/resources/ResourceFile.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX has the program declare this itself. The child gets a copy of this environment with one
// setting changed.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The resources as they stand in the source tree. They are only read; changes go to the copy that
// a Child makes.
const fs::path kSource = ORVALO_SOURCE_RESOURCES;
// Counted for each child from its own start. A child still running after that is killed and
// reported as hung.
constexpr auto kTimeout = std::chrono::seconds(60);
// How many children run at once, each with its own copy of the resources.
constexpr size_t kParallel = 2;

// Reads the bytes as they are. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes by length, not up to a NUL, so text with NUL bytes in it arrives whole.
void writeFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The text of a source file, read on first use and kept for the rest of the run. The references
// stay good as more files are added, because a map does not move its entries.
const std::string& original(const std::string& file) {
    static std::map<std::string, std::string> texts;
    auto it = texts.find(file);
    if (it == texts.end()) it = texts.emplace(file, readFile(kSource / file)).first;
    return it->second;
}

int lineAt(std::string_view text, size_t offset) {
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The offset of the nth occurrence of what in the file; the test is wrong if there is none.
size_t offsetOf(const std::string& file, std::string_view what, int nth = 0) {
    // nth counts from 0, so 2 means the third occurrence.
    size_t offset = original(file).find(what);
    // Looks on from one past the last match, so occurrences that overlap count separately.
    for (int i = 0; i < nth && offset != std::string::npos; ++i)
        offset = original(file).find(what, offset + 1);
    // Throwing fails the test. Without it, an edit whose text has gone from the resources could
    // not be told from one that was applied.
    if (offset == std::string::npos) throw std::runtime_error(file + " has no '" + std::string(what) + "'");
    return offset;
}

// The line of the start tag that holds the text at offset.
int elementLine(const std::string& file, size_t offset) {
    // Searches backwards and includes offset itself, so an offset that points at a '<' gives the
    // line of that very tag. For a tag spread over several lines this is the line where it starts.
    return lineAt(original(file), original(file).rfind('<', offset));
}

// What a variant must lead to. check() turns this into conditions on the exit status and on the
// lines written to stderr.
struct Expect {
    enum Kind {
        Fault,       // FILE:LINE: message, and a non-zero status
        MissingFile, // FILE: message, and a non-zero status: the app asked for a file that is not there
        Warning,     // FILE: warning: …, once, and the tour completes
    } kind;
    // Relative to the resources folder; check() puts the folder of the copy before it.
    std::string file;
    // Looked at for Fault alone.
    int line = 0; // 0: any line
};

// One way to break the resources, with what must come of it. The name appears in the printed table
// and in failure messages.
struct Variant {
    std::string name;
    // Called with the copied resources folder before the child starts.
    std::function<void(const fs::path& folder)> apply;
    Expect expect;
};

// Makes text fit for a variant's name: at most 60 bytes, with bytes outside printable ASCII
// written as \xNN. A line break becomes \x0A, so the name stays on one line.
std::string shortened(std::string_view text) {
    std::string shown;
    // The byte has to be unsigned. As a negative char, 0xFF would be widened to an int and printed
    // as \xFFFFFFFF, too long for the buffer.
    for (unsigned char c : text.substr(0, 60)) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : escaped;
    }
    return shown;
}

// The file with length bytes at offset replaced; by default the fault is expected on the line of
// the element that holds them.
Variant editAt(const std::string& file, size_t offset, size_t length, const std::string& replace,
               std::optional<Expect> expect = {}) {
    // Taken from the original for the variant's name.
    std::string find = original(file).substr(offset, length);
    // The name gives the line of the edited bytes, while the expected fault is on the line where
    // their tag starts. The two differ when a tag runs over several lines.
    return {file + ":" + std::to_string(lineAt(original(file), offset)) + ": '" + shortened(find) + "' -> '" +
                shortened(replace) + "'",
            [=](const fs::path& folder) {
                // The function captures its values by copy, since it runs long after editAt has
                // returned.
                std::string text = original(file);
                text.replace(offset, length, replace);
                writeFile(folder / file, text);
            },
            expect.value_or(Expect{Expect::Fault, file, elementLine(file, offset)})};
}

// The same for the nth occurrence of find.
Variant edit(const std::string& file, const std::string& find, const std::string& replace, int nth = 0,
             std::optional<Expect> expect = {}) {
    // Throws through offsetOf when the text does not occur that often, so a variant that would
    // change nothing is not made.
    return editAt(file, offsetOf(file, find, nth), find.size(), replace, expect);
}

// For changes that are not a replacement at one place. There is no offset to work out a line from,
// so the caller has to give the expectation.
Variant rewrite(const std::string& name, const std::string& file,
                std::function<std::string(std::string)> change, Expect expect) {
    return {file + ": " + name,
            [=](const fs::path& folder) { writeFile(folder / file, change(original(file))); }, expect};
}

// Without a line, a fault on any line of the file will do.
Expect fault(const std::string& file, int line = 0) {
    return {Expect::Fault, file, line};
}

// Splits text at its line breaks. A break at the very end adds no empty line, so one complete
// message counts as one line, and empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// How a child ended. One of three things applies: it timed out, a signal ended it, or it exited
// with a status; the fields for the others keep their defaults.
struct Outcome {
    bool timedOut = false;
    // 0 when no signal ended the child. The SIGKILL sent after a timeout is not recorded here, so
    // a hang is not taken for a crash.
    int signal = 0;
    int status = 0;
    // Everything the child wrote to stderr.
    std::string errors;
};

// One run of the tour on its own broken copy of the resources. The constructor prepares the folder
// and starts the process, poll() waits for its end, and the destructor removes the folder. Keep
// calling poll() until it gives an outcome before letting the object go, since that is where the
// process is reaped or killed.
class Child {
public:
    explicit Child(const Variant& variant) {
        // An array and not a pointer to a literal, because mkdtemp writes the name it chose over
        // the six X's.
        char pattern[] = "/tmp/orvalo-resources-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
        m_folder = pattern;
        fs::copy(kSource, m_folder / "resources", fs::copy_options::recursive);
        // The damage has to be done before the child starts, or the child could read the files
        // while they are still whole.
        variant.apply(m_folder / "resources");

        // Has to outlive the call of posix_spawn, because the environment list points into this
        // string.
        std::string setting = "ORVALO_RESOURCES=" + (m_folder / "resources").string();
        std::vector<char*> environment;
        // Leaves out an inherited ORVALO_RESOURCES. With two entries of one name it would be open
        // which of them the child sees.
        for (char** entry = environ; *entry; ++entry)
            if (std::string_view(*entry).rfind("ORVALO_RESOURCES=", 0) != 0) environment.push_back(*entry);
        environment.push_back(setting.data());
        // posix_spawn finds the end of the list by this null pointer.
        environment.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // stderr goes to a file beside the resources folder, not in it. A file takes any amount of
        // output, whereas a pipe that nobody empties could fill up and block the child.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (m_folder / "stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A writable array, since the argument list takes char* and not const char*.
        char program[] = ORVALO_TOUR;
        char* arguments[] = {program, nullptr};
        // posix_spawn returns the error number itself and 0 on success.
        int error = posix_spawn(&m_pid, program, &actions, nullptr, arguments, environment.data());
        // Comes before the error check, so the actions are released on failure too.
        posix_spawn_file_actions_destroy(&actions);
        if (error) throw std::runtime_error("cannot start " + std::string(program));
        m_started = std::chrono::steady_clock::now();
    }
    // Two objects for one child would remove the same folder and wait for the same process.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { fs::remove_all(m_folder); }

    // The parent of the resources folder, which also holds the child's stderr.
    const fs::path& folder() const { return m_folder; }

    // The outcome once the child has ended, killed when it takes too long.
    std::optional<Outcome> poll() {
        // Does not block while the child runs; it then returns nullopt. Once it has returned an
        // outcome the process is reaped and its id no longer belongs to this child, so callers
        // stop polling there.
        int status = 0;
        // With WNOHANG, 0 means that the child is still running.
        pid_t ended = waitpid(m_pid, &status, WNOHANG);
        Outcome outcome;
        if (ended == 0) {
            if (std::chrono::steady_clock::now() - m_started < kTimeout) return std::nullopt;
            kill(m_pid, SIGKILL);
            // Waits for the killed child, so no zombie is left and nothing writes to its stderr
            // file any more.
            waitpid(m_pid, &status, 0);
            outcome.timedOut = true;
        } else if (WIFSIGNALED(status)) {
            outcome.signal = WTERMSIG(status);
        } else {
            outcome.status = WEXITSTATUS(status);
        }
        // Read only after the child has ended, when the messages are complete.
        outcome.errors = readFile(m_folder / "stderr");
        return outcome;
    }

private:
    fs::path m_folder;
    // Set by posix_spawn in the constructor, before the first poll().
    pid_t m_pid = 0;
    std::chrono::steady_clock::time_point m_started;
};

// Whether line reads "<path>:<digits>: <something>"; the line number, or -1.
int locatedLine(const std::string& line, const std::string& path) {
    // rfind with position 0 tests for a prefix without searching the rest of the line.
    if (line.rfind(path + ":", 0) != 0) return -1;
    // The first place after the colon that follows the path.
    size_t digits = path.size() + 1;
    size_t end = line.find_first_not_of("0123456789", digits);
    // Refuses a line with no digits, one that ends in digits, one where ": " does not follow them,
    // and one with no message after that. For the path "a.xml", "a.xml:12: bad" gives 12, while
    // "a.xml:12:" and "a.xml: bad" give -1.
    if (end == digits || end == std::string::npos || line.compare(end, 2, ": ") != 0 ||
        end + 2 == line.size())
        return -1;
    return std::stoi(line.substr(digits, end - digits));
}

// Holds an outcome against the variant's expectation. A failed ASSERT leaves this function alone,
// so the remaining variants are still checked.
void check(const Variant& variant, const Outcome& outcome, const fs::path& folder) {
    SCOPED_TRACE(variant.name);
    // Hangs and crashes come first, because the exit status says nothing about a child that did
    // not exit by itself.
    ASSERT_FALSE(outcome.timedOut) << "hung";
    ASSERT_EQ(outcome.signal, 0) << "killed by signal " << outcome.signal << "\n" << outcome.errors;
    auto said = lines(outcome.errors);
    // Prints the first message of every variant that ended by itself, passed or not, so the
    // wording can be read through as a table.
    std::printf("%-70s | %s\n", variant.name.c_str(), said.empty() ? "" : said[0].c_str());
    // The child was given the folder's full path in ORVALO_RESOURCES, and its messages must start
    // with that path.
    std::string path = (folder / "resources" / variant.expect.file).string();
    switch (variant.expect.kind) {
    case Expect::Fault: {
        EXPECT_NE(outcome.status, 0);
        // An assertion, since the code below reads said[0].
        ASSERT_EQ(said.size(), 1u) << "expected one line, got:\n" << outcome.errors;
        int line = locatedLine(said[0], path);
        EXPECT_GE(line, 1) << "expected " << path << ":LINE: …, got: " << said[0];
        if (variant.expect.line) {
            EXPECT_EQ(line, variant.expect.line) << said[0];
        }
        break;
    }
    case Expect::MissingFile:
        EXPECT_NE(outcome.status, 0);
        ASSERT_EQ(said.size(), 1u) << "expected one line, got:\n" << outcome.errors;
        // Here the reason follows the path directly: a file that is not there has no line to name.
        EXPECT_EQ(said[0].rfind(path + ": ", 0), 0u) << said[0];
        break;
    case Expect::Warning: {
        // A broken image must not stop the tour, so the child has to finish with success and still
        // have said something.
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0].rfind(path + ": warning: ", 0), 0u) << said[0];
        EXPECT_EQ(said.size(), 1u) << "one warning per file, got:\n" << outcome.errors;
        break;
    }
    }
}

// Runs the variants, a few at a time, and checks each outcome.
void runAll(const std::vector<Variant>& variants) {
    // The pointers lead into the caller's list, which stays unchanged until this function returns.
    // The children sit behind unique_ptr because a Child can be neither copied nor moved.
    std::vector<std::pair<const Variant*, std::unique_ptr<Child>>> running;
    auto next = variants.begin();
    while (next != variants.end() || !running.empty()) {
        // Fills the free places first, so a new child starts as soon as a round has found one that
        // ended.
        while (next != variants.end() && running.size() < kParallel) {
            running.emplace_back(&*next, std::make_unique<Child>(*next));
            ++next;
        }
        for (auto it = running.begin(); it != running.end();) {
            if (auto outcome = it->second->poll()) {
                // Checked before the erase, which destroys the Child and with it the folder path
                // passed here.
                check(*it->first, *outcome, it->second->folder());
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        // A short rest between rounds keeps the polling from taking a processor of its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

const std::string kStoryboard = "Main.storyboard";
const std::string kManifest = "SceneManifest.xml";
const std::string kInterfaces[] = {"TabImageNView.xib", "TabImageSView.xib"};

// The ground for the other tests: with whole resources the tour ends well and writes nothing to
// stderr, so a message in a variant comes from its change.
TEST(ResourceMutation, TheUntouchedResourcesTakeTheTourSilently) {
    // The expectation is left empty because the outcome is examined here and not by check().
    Child child({"untouched", [](const fs::path&) {}, {}});
    std::optional<Outcome> outcome;
    while (!(outcome = child.poll()))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(outcome->timedOut);
    EXPECT_EQ(outcome->signal, 0);
    EXPECT_EQ(outcome->status, 0);
    EXPECT_EQ(outcome->errors, "");
}

// Cuts the files off at several points, from nothing left to nearly whole. The share is turned
// into a whole number of bytes, so the cut may fall inside a tag, a value or a comment, and no
// particular line is expected.
TEST(ResourceMutation, TruncatedFiles) {
    std::vector<Variant> variants;
    for (const std::string& file : {kStoryboard, kInterfaces[0], kInterfaces[1], kManifest})
        for (double kept : {0.0, 0.1, 0.33, 0.5, 0.9, 0.99})
            variants.push_back(rewrite(
                "cut to " + std::to_string(static_cast<int>(kept * 100)) + "%", file,
                [kept](std::string text) { return text.substr(0, static_cast<size_t>(text.size() * kept)); },
                fault(file)));
    runAll(variants);
}

// The owner of an outlet whose connection is deleted: the cell prototype around it, else its
// scene, or an interface file's first object.
int ownerLine(const std::string& file, size_t offset) {
    const std::string& text = original(file);
    // In an interface file the search starts one past the '<' of the root tag, so it finds the
    // next tag, which is the first object.
    if (file != kStoryboard) return lineAt(text, text.find('<', text.find("<interface") + 1));
    size_t prototype = text.rfind("<prototype", offset);
    size_t closed = text.rfind("</prototype>", offset);
    // A prototype is open at offset when no closing tag lies between its start and offset. With a
    // prototype from 100 to 300, an outlet at 200 belongs to it; for one at 400 the closing tag at
    // 300 comes after the start at 100, so the scene is the owner.
    if (prototype != std::string::npos && (closed == std::string::npos || closed < prototype))
        return lineAt(text, prototype);
    return lineAt(text, text.rfind("<scene", offset));
}

// Takes out one attribute at a time and expects the fault where its absence is noticed: mostly at
// the element that lost it, but for outlets and some classes at another one.
TEST(ResourceMutation, DeletedAttributes) {
    std::vector<Variant> variants;
    // Every outlet is needed: its screen stops, naming where the owner was made.
    for (const std::string& file : {kStoryboard, kInterfaces[0], kInterfaces[1]})
        for (size_t at = original(file).find(" outlet=\""); at != std::string::npos;
             at = original(file).find(" outlet=\"", at + 1)) {
            // The text searched for is 9 characters long, so at + 9 is where the value starts. The
            // length runs through the closing quote: for outlet="lblTitle" with its leading space
            // it is 9 + 8 + 1 = 18.
            size_t length = original(file).find('"', at + 9) + 1 - at;
            // The element is still well formed without its outlet, so the fault is expected at the
            // owner.
            variants.push_back(editAt(file, at, length, "", fault(file, ownerLine(file, at))));
        }
    // The search text begins with the space before the attribute, so the tag stays well formed
    // once it is gone.
    for (const char* scene : {"HomeVC", "AddCashVC", "PayVC"}) {
        variants.push_back(edit(kStoryboard, " identifier=\"" + std::string(scene) + "\"", ""));
        variants.push_back(edit(kStoryboard, " class=\"" + std::string(scene) + "\"", ""));
    }
    for (const char* cell : {"CellCash", "CellFunction", "CellHeader", "CellMore", "CommonCell"})
        variants.push_back(edit(kStoryboard, "identifier=\"" + std::string(cell) + "\"", ""));
    variants.push_back(edit(kStoryboard, " name=\"Main\"", ""));
    variants.push_back(edit(kInterfaces[0], " name=\"TabImageNView\"", ""));
    // Without its class the view has no such outlet, which the label inside names.
    variants.push_back(
        edit(kInterfaces[1], " class=\"TabImageSView\"", "", 0,
             fault(kInterfaces[1], elementLine(kInterfaces[1], offsetOf(kInterfaces[1], "\"lblAmmount\"")))));
    variants.push_back(edit(kStoryboard, " class=\"RiloMaterialSpinner\"", ""));
    // Without its class the cell has no such outlet, which the label inside names.
    variants.push_back(
        edit(kStoryboard, " class=\"CellHome\"", "", 0,
             fault(kStoryboard, elementLine(kStoryboard, offsetOf(kStoryboard, "\"labelBalance\"")))));
    variants.push_back(edit(kManifest, " name=\"Default Configuration\"", ""));
    runAll(variants);
}

// Gives attributes values that their type does not allow and expects the fault at the element that
// holds them.
TEST(ResourceMutation, ValuesOfTheWrongType) {
    // Each pair replaces the first occurrence of the left text in the storyboard. Where that would
    // hit another element, the text is made longer, as with the delegate and the start of its
    // frame. Some pairs keep the value and add an attribute that does not fit there.
    const std::pair<const char*, const char*> storyboardEdits[] = {
        {"frame=\"24 64 342 41\"", "frame=\"24 64 342\""},
        {"frame=\"24 64 342 41\"", "frame=\"a b c d\""},
        {"tag=\"1\"", "tag=\"one\""},
        {"tag=\"2\"", "tag=\"2.5\""},
        {"textColor=\"#FFFFFF\"", "textColor=\"#GGGGGG\""},
        {"backgroundColor=\"#000000B3\"", "backgroundColor=\"#000000B\""},
        {"font=\"largeTitle\"", "font=\"huge\""},
        {"font=\"headline\"", "font=\"17 heavyish\""},
        {"numberOfLines=\"2\"", "numberOfLines=\"two\""},
        {"textAlignment=\"center\"", "textAlignment=\"middle\""},
        {"rowHeight=\"164\"", "rowHeight=\"tall\""},
        {"cornerRadius=\"24\"", "cornerRadius=\"round\""},
        {"autoresizing=\"flexibleWidth topMargin\"", "autoresizing=\"width sideways\""},
        {"shadowOffset=\"0 8\"", "shadowOffset=\"8\""},
        {"contentEdgeInsets=\"0 16 0 16\"", "contentEdgeInsets=\"0 16\""},
        {"minimumScaleFactor=\"0.75\"", "minimumScaleFactor=\"small\""},
        {"separatorStyle=\"none\"", "separatorStyle=\"dotted\""},
        {"allowsSelection=\"false\"", "allowsSelection=\"nope\""},
        {"continuous=\"true\"", "continuous=\"always\""},
        {"style=\"large\"", "style=\"huge\""},
        {"selectionStyle=\"none\"", "selectionStyle=\"faint\""},
        {"dataSource=\"owner\"", "dataSource=\"self\""},
        {"delegate=\"owner\" frame=\"48 4", "delegate=\"PayVC\" frame=\"48 4"},
        {"action=\"sliderChange:\"", "action=\"sliderChange:\" event=\"tap\""},
        {"minimumValue=\"0\"", "minimumValue=\"zero\""},
        {"text=\"Wallet\"", "text=\"Wallet\" event=\"touchDown\""},
    };
    std::vector<Variant> variants;
    for (auto& [find, replace] : storyboardEdits)
        variants.push_back(edit(kStoryboard, find, replace));
    // Screens and cells of another class than the code needs: the app stops at their scene or prototype.
    variants.push_back(edit(kStoryboard, "class=\"CashOutMSGVC\"", "class=\"AddCashSuccessVC\""));
    // The 2 selects the third occurrence of this class.
    variants.push_back(edit(kStoryboard, "class=\"CellHome\"", "class=\"CommonCell\"", 2));
    variants.push_back(edit(kInterfaces[0], "textAlignment=\"center\"", "textAlignment=\"middle\""));
    variants.push_back(
        edit(kInterfaces[1], "adjustsFontSizeToFitWidth=\"true\"", "adjustsFontSizeToFitWidth=\"1\""));
    runAll(variants);
}

// Misspells names of elements, attributes, classes, outlets, actions, fonts, colours and files. A
// name that the parser can judge is blamed on its own element; one that shows itself only when
// something is looked up is blamed on the element that led to the lookup.
TEST(ResourceMutation, UnknownNames) {
    // The lines for names that fail on lookup: the storyboard for a scene, the table for a cell,
    // the configuration for what the manifest refers to.
    const int root = lineAt(original(kStoryboard), offsetOf(kStoryboard, "<storyboard"));
    const int table = elementLine(kStoryboard, offsetOf(kStoryboard, "outlet=\"uitable\""));
    const int configuration = elementLine(kManifest, offsetOf(kManifest, "<configuration"));
    std::vector<Variant> variants = {
        edit(kStoryboard, "<label text=\"Wallet\"", "<lable text=\"Wallet\""),
        edit(kStoryboard, "text=\"Wallet\"", "txet=\"Wallet\""),
        edit(kStoryboard, "class=\"CellHome\"", "class=\"CellHouse\""),
        edit(kStoryboard, "class=\"RiloMaterialSpinner\"", "class=\"RiloSpinner\""),
        edit(kStoryboard, "class=\"HomeVC\"", "class=\"HomeScreen\""),
        edit(kStoryboard, "outlet=\"lblAmount\"", "outlet=\"lblAmout\""),
        edit(kStoryboard, "action=\"btnPayAction\"", "action=\"btnPayActoin\""),
        edit(kStoryboard, "font=\"subheadline\"", "font=\"subtitle\""),
        edit(kStoryboard, "textColor=\"#8E8E93\"", "textColor=\"grey\""),
        edit(kStoryboard, "<storyboard name=\"Main\"", "<storyboard name=\"Main\" version=\"2\""),
        edit(kStoryboard, "<scene identifier=\"HomeVC\"", "<scene modal=\"yes\" identifier=\"HomeVC\""),
        // The app asks for scenes and cells by name: it stops at the storyboard or at the table.
        edit(kStoryboard, "identifier=\"HomeVC\"", "identifier=\"HomeScreen\"", 0, fault(kStoryboard, root)),
        edit(kStoryboard, "identifier=\"CellCash\"", "identifier=\"CellCache\"", 0,
             fault(kStoryboard, table)),
        edit(kInterfaces[1], "class=\"TabImageSView\"", "class=\"TabImageNView\""),
        edit(kInterfaces[0], "outlet=\"lblAmmount\"", "outlet=\"lblAmount\""),
        edit(kInterfaces[0], "<label outlet", "<lable outlet"),
        edit(kManifest, "delegateClass=\"SceneDelegate\"", "delegateClass=\"ScenesDelegate\"", 0,
             fault(kManifest, configuration)),
        edit(kManifest, "delegateClass=\"SceneDelegate\"", "delegateClass=\"HomeVC\"", 0,
             fault(kManifest, configuration)),
        edit(kManifest, "storyboard=\"Main\"", "storyboard=\"Mian\"", 0, fault(kManifest, configuration)),
        edit(kManifest, "storyboard=\"Main\"", "storyboard=\"../Main\"", 0, fault(kManifest, configuration)),
        edit(kManifest, "storyboard=\"Main\"", "storyboard=\"Main\" colour=\"blue\""),
        edit(kManifest, "</sceneManifest>", "<window/></sceneManifest>"),
    };
    runAll(variants);
}

// Gives one name twice, among scenes, prototypes, attributes, outlets, configurations and root
// elements. The fault is expected at the place that was edited.
TEST(ResourceMutation, DuplicateNames) {
    // Kept for the second root, which is added at the very end: the line at offset size() is the
    // one where the added text begins.
    const std::string& storyboard = original(kStoryboard);
    std::vector<Variant> variants = {
        edit(kStoryboard, "identifier=\"SearchVC\"", "identifier=\"WalletVC\""),
        edit(kStoryboard, "identifier=\"CellFunction\"", "identifier=\"CellCash\""),
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wallet\" text=\"Purse\""),
        edit(kStoryboard, "class=\"HomeVC\" tabBarItem", "class=\"HomeVC\" class=\"HomeVC\" tabBarItem"),
        edit(kStoryboard, "outlet=\"btnCopyA\"", "outlet=\"btnCopyR\""),
        edit(kStoryboard, "outlet=\"lblAboutTitle\"", "outlet=\"lblTitle\""),
        edit(kManifest, "</sceneManifest>", "<configuration name=\"Default Configuration\"/></sceneManifest>",
             0, fault(kManifest, lineAt(original(kManifest), offsetOf(kManifest, "</sceneManifest>")))),
        rewrite(
            "a second root", kStoryboard,
            [](std::string text) { return text + "<storyboard name=\"Main\"/>\n"; },
            fault(kStoryboard, lineAt(storyboard, storyboard.size()))),
    };
    runAll(variants);
}

// Nesting just past the limit and far past it. The deepest case adds 100000 pairs of tags at 13
// bytes, about 1.3 MB and well under the limit on file size, so it is the depth that has to be
// refused, and without the parser running out of stack.
TEST(ResourceMutation, DeepNesting) {
    auto nest = [](const std::string& file, const std::string& before, int levels) {
        std::string opening, closing;
        for (int i = 0; i < levels; ++i)
            opening += "<view>", closing += "</view>";
        // The wrapped element and its views are on its own line.
        size_t at = offsetOf(file, before);
        // Takes the element through its "/>", so before has to be the start of an element that
        // closes itself.
        std::string element = original(file).substr(at, original(file).find("/>", at) + 2 - at);
        Variant variant = edit(file, element, opening + element + closing);
        // The name made by edit would show only the first 60 bytes of the replacement, which is
        // ten opening tags whatever the depth. This one gives the number of levels.
        variant.name = file + ": " + std::to_string(levels) + " views around '" + shortened(before) + "'";
        return variant;
    };
    // The root view is the first level and the label the second, so that many views around the
    // label put it one level past the limit.
    std::vector<Variant> variants = {
        nest(kStoryboard, "<label text=\"Wallet\"", platform::kMaximumViewNesting - 1),
        nest(kStoryboard, "<label text=\"Wallet\"", 1750),
        nest(kStoryboard, "<label text=\"Search\"", 100000),
        nest(kInterfaces[0], "<label outlet=\"lblAmmount\"", 1750),
    };
    runAll(variants);
}

// Numbers that are well formed but out of range, together with infinities and values that are not
// numbers at all.
TEST(ResourceMutation, HugeAndNonFiniteNumbers) {
    // Many values lie just past an edge: 2147483648 and -2147483649 are one beyond a 32-bit int at
    // either end. Others, such as 1e999, overflow a double, and 1e308 fits a double but is no
    // sensible height.
    const std::pair<const char*, std::vector<const char*>> storyboardEdits[] = {
        {"frame=\"24 64 342 41\"",
         {"24 64 1e300 41", "24 64 inf 41", "nan 64 342 41", "24 -inf 342 41", "24 64 1e999 41",
          "24 64 342 100001", "24 64 -342 41"}},
        {"tag=\"1\"", {"2147483648", "-2147483649", "99999999999999999999", "1e3"}},
        {"rowHeight=\"164\"", {"0", "-5", "1e308", "nan", "inf"}},
        {"cornerRadius=\"24\"", {"inf", "-1"}},
        {"shadowOpacity=\"0.35\"", {"1.5", "nan"}},
        {"shadowRadius=\"16\"", {"-16"}},
        {"minimumScaleFactor=\"0.75\"", {"nan", "7"}},
        {"numberOfLines=\"2\"", {"-1", "99999999999"}},
        {"font=\"largeTitle\"", {"1e300 bold", "inf", "0", "-3", "1001"}},
        {"shadowOffset=\"0 8\"", {"0 inf"}},
        {"contentEdgeInsets=\"0 16 0 16\"", {"0 1e400 0 16"}},
    };
    std::vector<Variant> variants;
    for (auto& [find, values] : storyboardEdits) {
        // Keeps the attribute's name with the equals sign and the opening quote: in tag="1" the
        // sign is at index 3, so the first 5 characters are taken. The value and a closing quote
        // follow below.
        std::string name(find, std::string_view(find).find('=') + 2);
        for (const char* value : values)
            variants.push_back(edit(kStoryboard, find, name + value + "\""));
    }
    variants.push_back(edit(kInterfaces[0], "frame=\"0 0 72 30\"", "frame=\"0 0 72 nan\""));
    variants.push_back(edit(kInterfaces[1], "minimumScaleFactor=\"0.55\"", "minimumScaleFactor=\"1e309\""));
    runAll(variants);
}

// Puts bytes and character references in the files that UTF-8 or XML does not allow, in values, in
// an element's name, in a comment and at the start of the file.
TEST(ResourceMutation, BrokenCharacters) {
    // The expected line for damage outside a start tag, such as in a comment, counted at the text
    // itself and not from a tag before it.
    auto lineOf = [](const std::string& file, std::string_view what) {
        return fault(file, lineAt(original(file), offsetOf(file, what)));
    };
    // The UTF-8 byte-order mark. It is refused at the start of a file and also in the middle of
    // one.
    const std::string bom = "\xEF\xBB\xBF";
    // The values hold, among others, a stray continuation byte, an overlong form, an encoded
    // surrogate, a sequence cut short, and references to a surrogate, to zero and beyond U+10FFFF.
    // The text with a NUL is built with its length of 14, as it would otherwise end at the NUL.
    // The literal with \xFF in the element's name is split because the e after it would be read as
    // another hex digit.
    std::vector<Variant> variants = {
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wal\xFFlet\""),
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wal\x80let\""),
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wal\xC0\xAFlet\""),
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wal\xED\xA0\x80let\""),
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wallet\xE2\x82\""),
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wal&#xD800;let\""),
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wal&#0;let\""),
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wal&#x110000;let\""),
        edit(kStoryboard, "text=\"Wallet\"", "text=\"Wal\x01let\""),
        edit(kStoryboard, "text=\"Wallet\"", std::string("text=\"Wal\0let\"", 14)),
        edit(kStoryboard, "<label text=\"Search\"",
             "<lab\xFF"
             "el text=\"Search\""),
        edit(kStoryboard, "<!-- The app's", "<!-- The app\xFE's", 0, lineOf(kStoryboard, "<!-- The app's")),
        edit(kInterfaces[0], "font=\"15 semibold\"", "font=\"15 semi\xC3\""),
        edit(kManifest, "name=\"Default Configuration\"", "name=\"Default \xF0\x9F Configuration\""),
        edit(kStoryboard, "<?xml", bom + "<?xml", 0, fault(kStoryboard, 1)),
        edit(kInterfaces[1], "<?xml", bom + "<?xml", 0, fault(kInterfaces[1], 1)),
        edit(kManifest, "<?xml", bom + "<?xml", 0, fault(kManifest, 1)),
        edit(kStoryboard, "<?xml", "\xFF\xFE<?xml", 0, fault(kStoryboard, 1)),
        edit(kStoryboard, "<scene identifier=\"WalletVC\"", bom + "<scene identifier=\"WalletVC\"", 0,
             lineOf(kStoryboard, "<scene identifier=\"WalletVC\"")),
    };
    runAll(variants);
}

// An image that cannot be drawn leaves its place empty: one warning naming it, and the app goes on.
TEST(ResourceMutation, BrokenImages) {
    // Makes a variant from a function that damages one image in the copy. The warning has to name
    // the image file, not the element that shows it.
    auto image = [](const std::string& name, const std::string& what,
                    std::function<void(const fs::path&)> breakIt) {
        std::string file = "images/" + name + ".svg";
        return Variant{file + ": " + what,
                       [=](const fs::path& folder) { breakIt(folder / file); },
                       {Expect::Warning, file}};
    };
    std::vector<Variant> variants = {
        image("cross_icon", "deleted", [](const fs::path& path) { fs::remove(path); }),
        image("copyIcon", "empty", [](const fs::path& path) { writeFile(path, ""); }),
        image("Group 9", "not an image",
              [](const fs::path& path) { writeFile(path, "GIF89a, or so it says"); }),
        image("Home_selected", "a folder",
              [](const fs::path& path) {
                  // A folder cannot be created while a file of that name is there.
                  fs::remove(path);
                  fs::create_directory(path);
              }),
        image("Paper", "cut in half",
              [](const fs::path& path) {
                  // Reads the child's own copy, which is still whole at this point.
                  std::string text = readFile(path);
                  writeFile(path, text.substr(0, text.size() / 2));
              }),
        image("Dolar_iactive", "without a size",
              [](const fs::path& path) { writeFile(path, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"); }),
    };
    Variant misnamed = edit(kStoryboard, "image=\"cross_icon\"", "image=\"cross_icn\"");
    // edit() expects a fault in the storyboard. A wrong image name is no such fault, though, so
    // the expectation is replaced by a warning for the file that the storyboard now asks for.
    misnamed.expect = {Expect::Warning, "images/cross_icn.svg"};
    variants.push_back(misnamed);
    runAll(variants);
}

// Removes a file or puts a folder in its place. Who gets the blame depends on who named the file:
// the line of the manifest if it did, else the file's own path without a line.
TEST(ResourceMutation, MissingFiles) {
    const int configuration = elementLine(kManifest, offsetOf(kManifest, "<configuration"));
    auto remove = [](const std::string& file, bool asFolder, Expect expect) {
        return Variant{file + (asFolder ? " is a folder" : " deleted"),
                       [=](const fs::path& folder) {
                           fs::remove(folder / file);
                           // The path then exists but cannot be read as a file, which must be
                           // reported just like a file that is gone.
                           if (asFolder) fs::create_directory(folder / file);
                       },
                       expect};
    };
    std::vector<Variant> variants = {
        // The manifest names the storyboard, so its line is at fault.
        remove(kStoryboard, false, fault(kManifest, configuration)),
        remove(kStoryboard, true, fault(kManifest, configuration)),
        // Code names the rest.
        remove(kInterfaces[0], false, {Expect::MissingFile, kInterfaces[0]}),
        remove(kInterfaces[1], true, {Expect::MissingFile, kInterfaces[1]}),
        remove(kManifest, false, {Expect::MissingFile, kManifest}),
    };
    runAll(variants);
}

} // namespace
