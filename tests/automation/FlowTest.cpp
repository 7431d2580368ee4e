/*
 * Follows a flow from its text to its result: the parser turns YAML into steps or an error with
 * file and line, FlowRunner plays the steps on a HeadlessHost whose clock is virtual, and reports
 * and recordings tell what happened. FlowFiles supplies files for sub-flows, FlowSteps plays steps
 * on a small screen built in code, and RecordedSession records the app under simulated input, then
 * replays the file in a fresh host. The app must be launched before its views are used, and a
 * recorder closed before its file is replayed.
 */
#include "platform/automation/Flow.h"

#include "app/AppDelegate.h"
#include "platform/automation/FlowHtmlReport.h"
#include "platform/automation/FlowRecorder.h"
#include "platform/automation/FlowReport.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/FlowSteps.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/automation/JUnitReport.h"
#include "platform/automation/ViewQuery.h"
#include "platform/automation/tap_steps.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace platform;

namespace {
// The delegate of the launched app, through which a test can change the tab without a touch.
AppDelegate& app() {
    return AppDelegate::shared();
}
} // namespace

namespace {

// A screen whose one piece of state is how often its action ran, so a test can tell a tap that
// reached a button from one that did not.
class FlowTestScreen : public UIViewController {
    ORVALO_CLASS(FlowTestScreen)
public:
    int taps = 0;
    void btnCountAction(const std::shared_ptr<NSObject>&) { ++taps; }
};

} // namespace

ORVALO_REGISTER_CLASS(FlowTestScreen, UIViewController) {
    // Ties the action's name to the method. Buttons are given this string as their action and
    // selectors look for it, so the three spellings must agree, colon included.
    c.action("btnCountAction:", &FlowTestScreen::btnCountAction);
}

namespace {

TEST(FlowFile, ParsesTheHeaderAndTheSteps) {
    std::string error;
    auto flow = parseFlowText(
        "locale: de_DE\ntimeZone: Europe/Berlin\nnow: 2026-12-14T09:30:00\n---\n- wait: 1\n- dump\n",
        "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    EXPECT_EQ(flow->locale, "de_DE");
    EXPECT_EQ(flow->timeZone, "Europe/Berlin");
    ASSERT_EQ(flow->steps.size(), 2u);
    EXPECT_EQ(flow->steps[0].name, "wait");
    EXPECT_EQ(flow->steps[0].line, 5);
    EXPECT_EQ(flow->steps[1].name, "dump");

    // Without a separator the whole text is the list of steps, and header values stay unset
    // instead of taking defaults here.
    auto bare = parseFlowText("- tapBackground: {}\n", "g.yaml", error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(bare->steps.size(), 1u);
    EXPECT_FALSE(bare->locale);
}

// Checks errors in a flow's structure. The expected text may be any part of the message, so a row
// can leave out its tail.
TEST(FlowFile, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"---\n- wait: 1\n- spin: 2\n", "f.yaml:3: spin: unknown step"},
        // A name a letter or two from a step's is taken for a slip.
        {"- tapon: Add\n", "f.yaml:1: tapon: unknown step; did you mean 'tapOn'?"},
        {"- asertVisible: Add\n", "f.yaml:1: asertVisible: unknown step; did you mean 'assertVisible'?"},
        {"- waitUntill: {visible: Add}\n", "f.yaml:1: waitUntill: unknown step; did you mean 'waitUntil'?"},
        {"tag: [smoke]\n---\n- wait: 1\n",
         "f.yaml:1: unknown header key 'tag' (expected locale, timeZone, now, "
         "seed, tags or env); did you mean 'tags'?"},
        {"colour: red\n---\n- wait: 1\n", "f.yaml:1: unknown header key 'colour'"},
        {"---\n- {wait: 1, dump: {}}\n", "f.yaml:2: each step is one 'name: argument' entry"},
        {"---\nwait: 1\n", "f.yaml:2: the steps must be a list"},
        // Marks past the end of the text are the last line's.
        {"---\n- tapOn: [\n", "f.yaml:2: malformed YAML"},
        {"---\n- wait: 1\n- inputText: \"abc\n", "f.yaml:3: a quoted text is not closed"},
        {"- inputText: 'abc\n", "f.yaml:1: a quoted text is not closed"},
        {"- tapOn: {text: \"abc}\n", "f.yaml:1: a quoted text is not closed"},
        // The same without a line break at the end, named where the quote opens.
        {"---\n- wait: 1\n- inputText: \"abc", "f.yaml:3: a quoted text is not closed"},
        {"- wait: 1\n- inputText: 'abc\ndef", "f.yaml:2: a quoted text is not closed"},
        {"- tapOn: [\"abc   ", "f.yaml:1: a quoted text is not closed"},
        {"- inputText: \"a\\\"", "f.yaml:1: a quoted text is not closed"},
        {"- \"\": 1\n", "f.yaml:1: a step has no name"},
        // Names and keys with line breaks stay on the message's one line.
        {"- \"spin\\nround\": 1\n", "f.yaml:1: spin\\nround: unknown step"},
        {"\"co\\nlour\": red\n---\n- wait: 1\n", "f.yaml:1: unknown header key 'co\\nlour'"},
        {"seed: 1\n---\n- wait: 1\n---\n- dump\n",
         "f.yaml:5: a flow holds a header, '---' and a list of steps"},
        {"---\n- wait: 1\n---\n- dump\n", "f.yaml:4: a flow holds a header, '---' and a list of steps"},
        // A "," outside brackets, which the YAML library reads as endless empty documents.
        {"- wait: 5\n, assertScreen: HomeVC\n", "f.yaml:2: a flow holds a header"},
        {"seed: 1\n---\n, dump\n", "f.yaml:3: a flow holds a header"},
        {",\n", "f.yaml:1: a flow holds a header"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseFlowText(c.text, "f.yaml", error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

// Every bad argument is found when the file is read, with its line.
TEST(FlowFile, ArgumentsAreCheckedWhenTheFileIsRead) {
    struct Case {
        const char* step;
        const char* error;
    };
    // A message names the nested part at fault, as in "scrollUntilVisible: element: …". A bad step
    // inside repeat or runFlow is reported under its own name, not that of the step around it.
    const Case cases[] = {
        {"- tapOn: {}", "tapOn: the selector names nothing to match"},
        {"- tapOn: [1, 2]", "tapOn: expected a selector"},
        {"- tapOn: {colour: red}", "tapOn: unknown selector key 'colour'"},
        {"- tapOn: {tag: x}", "tapOn: tag and index must be whole numbers"},
        // An empty value in a selector, of any kind and in any step that takes one.
        {"- tapOn: {id: \"\"}", "tapOn: selector key 'id' is empty: it names no outlet or action"},
        {"- tapOn: \"\"", "tapOn: the selector is an empty text: it names no text to find"},
        {"- tapOn: {text: \"\"}", "tapOn: selector key 'text' is empty: it names no text to find"},
        {"- tapOn: {tag: \"\"}", "tapOn: tag and index must be whole numbers"},
        {"- tapOn: {text: Add, index: ''}", "tapOn: tag and index must be whole numbers"},
        {"- assertVisible: {class: \"\", tag: 1}",
         "assertVisible: selector key 'class' is empty: it names no class"},
        {"- assertVisible: ''", "assertVisible: the selector is an empty text"},
        {"- assertNotVisible: {text: ''}", "assertNotVisible: selector key 'text' is empty"},
        {"- longPressOn: {id: '', duration: 1}", "longPressOn: selector key 'id' is empty"},
        {"- assertText: {id: '', text: abc}", "assertText: selector key 'id' is empty"},
        {"- setSlider: {text: '', value: 1}", "setSlider: selector key 'text' is empty"},
        {"- swipe: {class: '', direction: up}", "swipe: selector key 'class' is empty"},
        {"- scroll: {id: '', direction: up}", "scroll: selector key 'id' is empty"},
        {"- runFlow: {commands: [dump], when: {visible: ''}}",
         "runFlow: when: the selector is an empty text"},
        {"- waitUntil: {notVisible: {text: ''}}", "waitUntil: selector key 'text' is empty"},
        {"- scrollUntilVisible: {element: ''}", "scrollUntilVisible: element: the selector is an empty text"},
        {"- scrollUntilVisible: {element: Nilo, in: {id: ''}}",
         "scrollUntilVisible: in: selector key 'id' is empty"},
        {"- longPressOn: {text: Add, duration: -1}",
         "longPressOn: duration in seconds must be a number from 0"},
        {"- tapBackground: 3", "tapBackground: takes no argument"},
        {"- swipe: {id: uitable}", "swipe: expected {…SELECTOR, direction: up|down|left|right}"},
        {"- swipe: {id: uitable, direction: sideways}", "swipe: direction must be up, down, left or right"},
        {"- scroll: {id: uitable, direction: up, distance: 1e9}",
         "scroll: distance in points must be a number"},
        {"- inputText: [a]", "inputText: expected a text"},
        {"- eraseText: -1", "eraseText: the number of backspaces must be a whole number from 0 to 100000"},
        {"- eraseText: 1e12", "eraseText: the number of backspaces must be a whole number"},
        {"- pressKey: Hyper+Q", "pressKey: expected a key such as Left"},
        {"- pressKey: {}", "pressKey: expected a key"},
        {"- setSlider: {id: slider}", "setSlider: expected {…SELECTOR, value: V}"},
        {"- setSlider: {id: slider, value: .nan}", "setSlider: value must be a finite number"},
        {"- selectTab: two", "selectTab: the tab index must be a whole number"},
        {"- wait: -1", "wait: the wait in seconds must be a number from 0"},
        {"- wait: .inf", "wait: the wait in seconds must be a number from 0"},
        {"- wait: [1]", "wait: the wait in seconds must be a number"},
        {"- assertScreen: ''", "assertScreen: expected a name"},
        {"- assertText: {id: lbl}", "assertText: expected {…SELECTOR, text: \"…\"}"},
        {"- assertTabImages: {index: 0, colour: red}", "assertTabImages: unknown key 'colour'"},
        {"- assertTabImages: {index: -1}", "assertTabImages: index must be a whole number from 0"},
        {"- screenshot: {path: a.png, scale: 1e-300}", "screenshot: scale must be a number from 0.25 to 4.0"},
        {"- screenshot: {scale: 2}", "screenshot: path must be a file's path"},
        {"- assertScreenshot: {path: a.png, tolerance: 2}",
         "assertScreenshot: tolerance (the share of pixels"},
        {"- dump: [1, 2]", "dump: takes no argument"},
        {"- repeat: {times: 2}", "repeat: commands must be a list of one step or more"},
        {"- repeat: {times: 2, commands: []}", "repeat: commands must be a list of one step or more"},
        {"- repeat: {times: -2, commands: [dump]}", "repeat: times must be a whole number from 0 to 100000"},
        {"- repeat: {times: 2, commands: [{spin: 1}]}", "spin: unknown step"},
        {"- runFlow: ''", "runFlow: expected the sub-flow's path"},
        {"- runFlow: [a.yaml]", "runFlow: expected FILE, {file: FILE, when: CONDITION"},
        {"- runFlow: {file: a.yaml, commands: [dump]}",
         "runFlow: expected one of file: FILE and commands: [STEPS]"},
        {"- runFlow: {when: {visible: Add}}", "runFlow: expected one of file: FILE and commands"},
        {"- runFlow: {file: ''}", "runFlow: file must be the sub-flow's path"},
        {"- runFlow: {commands: []}", "runFlow: commands must be a list of one step or more"},
        {"- runFlow: {file: a.yaml, if: {visible: Add}}",
         "runFlow: unknown key 'if' (expected file, when, env, commands)"},
        {"- runFlow: {file: a.yaml, when: visible}",
         "runFlow: when must be {visible: SELECTOR} or {notVisible: SELECTOR}"},
        {"- runFlow: {file: a.yaml, when: {visible: Add, notVisible: Add}}",
         "runFlow: when: expected one of visible: SELECTOR and notVisible: SELECTOR"},
        {"- runFlow: {file: a.yaml, when: {shown: Add}}", "runFlow: when: unknown key 'shown'"},
        {"- runFlow: {file: a.yaml, when: {visible: {colour: red}}}",
         "runFlow: when: unknown selector key 'colour'"},
        {"- runFlow: {file: a.yaml, env: [A]}", "runFlow: env must be a map of NAME: VALUE"},
        {"- runFlow: {file: a.yaml, env: {1A: x}}", "runFlow: env: '1A' is not a parameter name"},
        {"- runFlow: {file: a.yaml, env: {A: [x]}}", "runFlow: env: A must be a plain value"},
        {"- runFlow: {commands: [{spin: 1}]}", "spin: unknown step"},
        {"- waitUntil: Add", "waitUntil: expected {visible: SELECTOR, timeout: S}"},
        {"- waitUntil: {timeout: 3}",
         "waitUntil: expected one of visible: SELECTOR and notVisible: SELECTOR"},
        {"- waitUntil: {visible: Add, timeout: -1}",
         "waitUntil: timeout in seconds must be a number from 0.0 to 3600.0"},
        {"- waitUntil: {visible: Add, timeout: .inf}", "waitUntil: timeout in seconds must be a number"},
        {"- waitUntil: {visible: {}}", "waitUntil: the selector names nothing to match"},
        {"- waitUntil: {visible: Add, until: 3}", "waitUntil: unknown key 'until'"},
        {"- scrollUntilVisible: Pelisa",
         "scrollUntilVisible: expected {element: SELECTOR, direction: up|down"},
        {"- scrollUntilVisible: {element: Pelisa, direction: left}",
         "scrollUntilVisible: direction must be up or down"},
        {"- scrollUntilVisible: {element: {tag: x}}",
         "scrollUntilVisible: element: tag and index must be whole"},
        {"- scrollUntilVisible: {element: Pelisa, in: {}}",
         "scrollUntilVisible: in: the selector names nothing"},
        {"- scrollUntilVisible: {element: Pelisa, timeout: 4000}",
         "scrollUntilVisible: timeout in seconds must be"},
        {"- scrollUntilVisible: {element: Pelisa, speed: 2}", "scrollUntilVisible: unknown key 'speed'"},
        {"- {[tapOn]: x}", "a key must be a plain word, not a list or a map"},
        {"- [tapOn, x]", "each step is one 'name: argument' entry"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseFlowText(std::string("---\n- wait: 0\n") + c.step + "\n", "f.yaml", error))
            << c.step;
        // Searching backwards from position 0 tests for a prefix, so file, line and step name must
        // open the message while its tail may go unlisted.
        EXPECT_EQ(error.rfind(std::string("f.yaml:3: ") + c.error, 0), 0u) << c.step << "\n got: " << error;
    }
}

TEST(FlowFile, FilesWithoutStepsOrWithBadHeadersAreErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "f.yaml:1: the flow has no steps"},
        {"# only a comment\n", "f.yaml:1: the flow has no steps"},
        {"locale: en_US\n---\n", "f.yaml:1: the flow has no steps"},
        {"---\n[]\n", "f.yaml:1: the flow has no steps"},
        {"? [locale]\n: en_US\n---\n- wait: 0\n",
         "f.yaml:1: a key must be a plain word, not a list or a map"},
        {"seed: -1\n---\n- wait: 0\n", "f.yaml:1: seed must be a whole number"},
        {"seed: 18446744073709551616\n---\n- wait: 0\n", "f.yaml:1: seed must be a whole number"},
        {"locale: [en]\n---\n- wait: 0\n", "f.yaml:1: locale must be a plain value"},
        {"tags: {a: b}\n---\n- wait: 0\n", "f.yaml:1: tags must be a list of words, such as [smoke, pay]"},
        {"tags: [smoke, \"a,b\"]\n---\n- wait: 0\n", "f.yaml:1: tags must be a list of words"},
        {"tags: [[smoke]]\n---\n- wait: 0\n", "f.yaml:1: tags must be a list of words"},
        {"seed: 1\nenv: [A]\n---\n- wait: 0\n", "f.yaml:2: env must be a map of NAME: VALUE"},
        {"env: {A-B: 1}\n---\n- wait: 0\n", "f.yaml:1: env: 'A-B' is not a parameter name"},
        {"env: {A: {b: 1}}\n---\n- wait: 0\n", "f.yaml:1: env: A must be a plain value"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseFlowText(c.text, "f.yaml", error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n got: " << error;
    }
    std::string error;
    auto flow = parseFlowText("seed: 18446744073709551615\n---\n- wait: 0\n", "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    // 2^64 - 1, the largest seed that fits, must come through without losing a digit.
    EXPECT_EQ(flow->seed, 18446744073709551615u);
}

TEST(FlowFile, TagsAndParametersComeFromTheHeaderAndTheRun) {
    // The parameters stand in quotes because a bare ${N} would contain braces, which YAML reads as
    // a map inside a {…} entry.
    const std::string text = "tags: [smoke, pay]\nenv: {WHO: Veska, N: 2}\n---\n- tapOn: \"${WHO}\"\n"
                             "- repeat: {times: \"${N}\", commands: [{inputText: \"${WHO} x${N}\"}]}\n";
    std::string error;
    auto flow = parseFlowText(text, "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    EXPECT_EQ(flow->tags, (std::vector<std::string>{"smoke", "pay"}));
    EXPECT_EQ(flow->steps[0].argument.Scalar(), "Veska");
    // The quoted "${N}" still works as a number: the value is put in before the argument is
    // checked, and the text 2 converts.
    EXPECT_EQ(flow->steps[1].argument["times"].as<long>(), 2);
    EXPECT_EQ(flow->steps[1].steps[0].argument.Scalar(), "Veska x2");

    FlowReadOptions run;
    // These are the run's own parameters, as the command line's -e gives them. EXTRA is used by no
    // step, and that is no error.
    run.parameters = {{"WHO", "Nilo"}, {"EXTRA", "unused"}};
    flow = parseFlowText(text, "f.yaml", error, run);
    ASSERT_TRUE(flow) << error;
    EXPECT_EQ(flow->steps[0].argument.Scalar(), "Nilo") << "the run's value is taken over the header's";
    EXPECT_EQ(flow->steps[1].steps[0].argument.Scalar(), "Nilo x2");

    // A single word is read as a list of one tag.
    flow = parseFlowText("tags: smoke\n---\n- wait: 0\n", "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    EXPECT_EQ(flow->tags, std::vector<std::string>{"smoke"});
}

TEST(FlowFile, ParametersArePutInWhereTheyAreNamedAndOnlyThere) {
    struct Case {
        // What stands between the quotes of inputText, with A = 1 and B = x set by the header.
        const char* written;
        const char* read; // nullptr: the error below
        const char* error = "";
    };
    // In $${A}.00 the first dollar sign is plain text and just ${A} is replaced, which gives
    // $1.00. Names are case-sensitive, so ${a} finds no parameter although A is set.
    const Case cases[] = {
        {"${A}", "1"},
        {"a${A}b${B}c", "a1bxc"},
        {"$${A}.00", "$1.00"},
        {"${A}${A}", "11"},
        // What is not ${NAME} stays as written.
        {"$A ${} ${1A} ${A-B} ${A", "$A ${} ${1A} ${A-B} ${A"},
        {"${C}", nullptr,
         "f.yaml:3: inputText: ${C} names no parameter (the header's env, orvalo flow -e and "
         "runFlow's env set them)"},
        {"${a}", nullptr, "f.yaml:3: inputText: ${a} names no parameter"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto flow = parseFlowText(std::string("env: {A: 1, B: x}\n---\n- inputText: \"") + c.written + "\"\n",
                                  "f.yaml", error);
        if (c.read) {
            ASSERT_TRUE(flow) << c.written << ": " << error;
            EXPECT_EQ(flow->steps[0].argument.Scalar(), c.read) << c.written;
        } else {
            EXPECT_FALSE(flow) << c.written;
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.written << "\n got: " << error;
        }
    }
}

TEST(FlowFile, AStepCloseToAnotherIsSuggestedOnlyWhenItIsTheOneClosest) {
    // A list made for the test, so a step added to the program cannot change the answers. ab and
    // ac are there to make a tie.
    const std::vector<std::string_view> names = {
        "tapOn", "wait", "waitUntil", "assertVisible", "assertNotVisible", "ab", "ac"};
    // A difference in case does not count against a name, as TAPON finds tapOn, and two swapped
    // letters still count as close. tapOnView is four letters longer than tapOn and too far; an
    // empty name suggests nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"tapon", "tapOn"},
        {"TAPON", "tapOn"},
        {"wiat", "wait"},
        {"waitUntill", "waitUntil"},
        {"assertVisble", "assertVisible"},
        {"twirl", nullptr},
        {"", nullptr},
        {"ad", nullptr}, // as close to ab as to ac
        {"tapOnView", nullptr},
    };
    for (auto [name, expected] : cases) {
        auto found = closestName(name, names);
        if (expected)
            EXPECT_EQ(found, expected) << name;
        else
            EXPECT_FALSE(found) << name << " gave " << found.value_or("");
    }
}

TEST(FlowFile, UnknownLocalesAndTimeZonesNameTheirLine) {
    std::string error;
    // The text parses: whether a locale exists is looked up when the header is applied. The flow
    // keeps the line of each header entry for that, here 2.
    auto flow = parseFlowText("now: 2026-12-14\nlocale: xx_QQ\n---\n- wait: 0\n", "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    double wall = 0;
    EXPECT_EQ(applyFlowHeader(*flow, wall).rfind("f.yaml:2: locale: 'xx_QQ' is not a locale", 0), 0u);
}

// Sub-flows and repeats are read with their flow, from files beside it.
class FlowFiles : public ::testing::Test {
protected:
    // Makes a folder for this process with parts inside it, so sub-flows can be placed beside the
    // caller and one folder below.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("orvalo-flows-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "parts");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Creates or replaces a file and returns its full path. The stream is closed by the end of its
    // statement, so the file can be parsed at once.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    std::filesystem::path dir;
};

TEST_F(FlowFiles, SubFlowsAreReadRelativeToTheirCaller) {
    // Two steps at the top level, the second with one nested step; the counts below follow from
    // this.
    write("parts/open.yaml", "- wait: 1\n- repeat: {times: 3, commands: [dump]}\n");
    auto main = write(
        "main.yaml",
        "---\n- runFlow: parts/open.yaml\n- repeat: {times: 2, commands: [{runFlow: parts/open.yaml}]}\n");
    std::string error;
    auto flow = parseFlow(main, error);
    ASSERT_TRUE(flow) << error;
    ASSERT_EQ(flow->steps.size(), 2u);
    ASSERT_EQ(flow->steps[0].steps.size(), 2u);
    // A step remembers the file it was written in and its line there, not those of the flow that
    // runs it, so that a failure points to the right place.
    EXPECT_EQ(flow->steps[0].steps[1].file, dir / "parts/open.yaml");
    EXPECT_EQ(flow->steps[0].steps[1].line, 2);
    EXPECT_EQ(flow->steps[0].steps[1].steps.size(), 1u);
    // The same sub-flow called from inside a repeat is read again in full. The repeat holds its
    // commands once, whatever its times says.
    EXPECT_EQ(flow->steps[1].steps[0].steps.size(), 2u);
}

TEST_F(FlowFiles, SubFlowsTakeTheirCallersParametersAndThoseRunFlowPasses) {
    // WHO and HOW are both left to the caller, so each call's values show in the text.
    write("parts/greet.yaml", "- inputText: \"${WHO} ${HOW}\"\n");
    // Five steps that differ in what they pass: a WHO of its own, nothing, a HOW made from the
    // caller's WHO, a HOW for inline commands, and last a plain step that must see the header's
    // values again.
    auto main = write("main.yaml", "env: {WHO: Veska, HOW: hi}\n---\n"
                                   "- runFlow: {file: parts/greet.yaml, env: {WHO: Nilo}}\n"
                                   "- runFlow: parts/greet.yaml\n"
                                   "- runFlow: {file: parts/greet.yaml, env: {HOW: \"${WHO}!\"}}\n"
                                   "- runFlow: {commands: [{inputText: \"${HOW}\"}], env: {HOW: bye}}\n"
                                   "- inputText: \"${WHO} ${HOW}\"\n");
    std::string error;
    auto flow = parseFlow(main, error);
    ASSERT_TRUE(flow) << error;
    ASSERT_EQ(flow->steps.size(), 5u);
    // The same sub-flow, read three times, with the values of each call.
    EXPECT_EQ(flow->steps[0].steps[0].argument.Scalar(), "Nilo hi");
    EXPECT_EQ(flow->steps[1].steps[0].argument.Scalar(), "Veska hi");
    // The value passed is worked out with the caller's parameters first: "${WHO}!" becomes
    // "Veska!", and the sub-flow then reads "Veska Veska!".
    EXPECT_EQ(flow->steps[2].steps[0].argument.Scalar(), "Veska Veska!");
    EXPECT_EQ(flow->steps[3].steps[0].argument.Scalar(), "bye");
    EXPECT_EQ(flow->steps[4].argument.Scalar(), "Veska hi") << "what runFlow passes stays with its steps";

    // With HOW gone from the header the sub-flow cannot be filled in. The error names the
    // sub-flow's file and line, where the parameter is used, not the call.
    write("main.yaml", "env: {WHO: Veska}\n---\n- wait: 0\n- runFlow: parts/greet.yaml\n");
    EXPECT_FALSE(parseFlow(main, error));
    EXPECT_EQ(error,
              (dir / "parts/greet.yaml").string() +
                  ":1: inputText: ${HOW} names no parameter (the header's env, orvalo flow -e and runFlow's "
                  "env set them)");
}

TEST_F(FlowFiles, MissingRecursiveAndRunawaySubFlowsAreErrors) {
    // Two kinds of loop: a file that runs itself, and a.yaml and b.yaml running each other.
    write("self.yaml", "- wait: 0\n- runFlow: self.yaml\n");
    write("a.yaml", "- runFlow: b.yaml\n");
    write("b.yaml", "- wait: 0\n- runFlow: a.yaml\n");
    write("header.yaml", "locale: en_US\n---\n- wait: 0\n");
    write("empty.yaml", "# nothing\n");
    write("bad.yaml", "- wait: 0\n- wait: soon\n");
    // 1000 × 1001 is 1,001,000 dumps, just over the limit of 1,000,000, while each count alone is
    // within what repeat takes.
    write("big.yaml", "- repeat: {times: 1000, commands: [{repeat: {times: 1001, commands: [dump]}}]}\n");
    struct Case {
        const char* main;
        std::string error;
    };
    const Case cases[] = {
        {"- runFlow: nowhere.yaml\n",
         "main.yaml:2: runFlow: '" + (dir / "nowhere.yaml").string() + "': no such file"},
        {"- runFlow: parts\n",
         "main.yaml:2: runFlow: '" + (dir / "parts").string() + "': a folder, not a regular file"},
        {"- runFlow: self.yaml\n", "self.yaml:2: runFlow: 'self.yaml' runs itself"},
        {"- runFlow: a.yaml\n", "b.yaml:2: runFlow: 'a.yaml' runs itself"},
        {"- runFlow: header.yaml\n", "header.yaml:1: a sub-flow has no header"},
        {"- runFlow: empty.yaml\n", "empty.yaml:1: the sub-flow has no steps"},
        {"- runFlow: bad.yaml\n", "bad.yaml:2: wait: the wait in seconds must be a number"},
        {"- runFlow: big.yaml\n", "big.yaml:1: repeat: the flow would run more than 1000000 steps"},
    };
    for (const Case& c : cases) {
        auto main = write("main.yaml", std::string("---\n") + c.main);
        std::string error;
        EXPECT_FALSE(parseFlow(main, error)) << c.main;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.main << "\n got: " << error;
        // Joining an empty name adds the closing slash, so the error must open with the folder's
        // full path.
        EXPECT_EQ(error.find((dir / "").string()), 0u) << "errors name the file with its path: " << error;
    }

    std::string nested = "- dump\n";
    // Makes one repeat more than the nesting limit allows. Each pass indents the text so far by
    // four spaces and puts a repeat around it, so the innermost dump ends up deepest.
    for (int i = 0; i < kMaximumFlowNesting + 1; ++i)
        nested = "- repeat:\n    times: 1\n    commands:\n" +
                 std::regex_replace(nested, std::regex("(^|\n)(.)"), "$1    $2");
    std::string error;
    EXPECT_FALSE(parseFlowText("---\n" + nested, "deep.yaml", error));
    EXPECT_NE(error.find("repeat: repeats and sub-flows nest more than 16 deep"), std::string::npos) << error;
}

// Aliases let a few lines name a list within a list within a list; the count is known before
// such a list is read, so the flow fails at once instead of reading millions of steps.
TEST(FlowFile, AliasedListsAreCountedBeforeTheyAreRead) {
    // Writes a YAML list that holds the same item 100 times.
    auto list = [](const std::string& item) {
        std::string items;
        for (int i = 0; i < 100; ++i)
            items += (i ? ", " : "") + item;
        return "[" + items + "]";
    };
    std::string text = "---\n- repeat: {times: 1, commands: &a0 " + list("wait: 0") + "}\n";
    for (int level = 1; level <= 3; ++level) {
        std::string previous = "*a" + std::to_string(level - 1);
        text += "- repeat: {times: 1, commands: &a" + std::to_string(level) + " " +
                list("{repeat: {times: 1, commands: " + previous + "}}") + "}\n";
    }
    std::string error;
    EXPECT_FALSE(parseFlowText(text, "f.yaml", error));
    EXPECT_EQ(error, "f.yaml:4: repeat: the flow would run more than 1000000 steps");
}

TEST(FlowFile, TheStepReferenceListsEveryStepOnce) {
    std::ostringstream reference;
    writeStepReference(reference);
    // Goes through the program's own step table, so a new step is covered without a change here.
    for (const StepDefinition& step : flowSteps()) {
        // The backticks and bars close the name in, so the row for wait is not found inside the
        // one for waitUntil.
        std::string row = std::string("| `") + step.name + "` |";
        auto at = reference.str().find(row);
        EXPECT_NE(at, std::string::npos) << step.name;
        EXPECT_EQ(reference.str().find(row, at + 1), std::string::npos) << step.name;
        // Compares addresses: the lookup must return the entry of the table itself, not a copy.
        EXPECT_EQ(findFlowStep(step.name), &step);
    }
}

TEST(FlowFile, HeaderSetsTheWallClockInTheFlowsTimeZone) {
    std::string error;
    auto flow = parseFlowText("timeZone: UTC\nnow: 2026-12-14T09:30:00\n---\n- wait: 0\n", "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    // Filled in by applyFlowHeader when the header sets now; the function's own result is the
    // error text, empty on success.
    double wall = 0;
    EXPECT_EQ(applyFlowHeader(*flow, wall), "");
    // 09:30 on that day in UTC, in seconds since the start of 1970. The header writes no offset,
    // so its timeZone decides which moment is meant.
    EXPECT_DOUBLE_EQ(wall, 1797240600);

    auto bad = parseFlowText("now: yesterday\n---\n- wait: 0\n", "f.yaml", error);
    // A date that cannot be read gets through parsing and is refused when the header is applied,
    // with the line it stands on.
    ASSERT_TRUE(bad);
    EXPECT_NE(applyFlowHeader(*bad, wall).find("f.yaml:1: now: 'yesterday' is not an ISO date-time"),
              std::string::npos);
}

// The app, with its window's root replaced by a screen built in code.
class FlowSteps : public ::testing::Test {
protected:
    // The app is launched first because its window must exist before the root can be replaced.
    // Settling afterwards lets the new screen take its place before a test taps on it.
    void SetUp() override {
        host.launch("AppDelegate");
        screen = std::make_shared<FlowTestScreen>();
        auto root = screen->view();
        // The size the positions in these tests count on: x from 390 or y from 844 lies off
        // screen.
        root->setFrame(CGRect(0, 0, 390, 844));
        title = UIView::create<UILabel>(CGRect(20, 100, 200, 40));
        title->setText("Balance");
        title->setOutletName("lblTitle");
        root->addSubview(title);
        // Two buttons with the same title and action, at x = 20 and x = 140, so that an index is
        // the selector's way to tell them apart.
        for (int i = 0; i < 2; ++i) {
            auto button = UIView::create<UIButton>(CGRect(20 + 120.0 * i, 200, 100, 44));
            button->setTitle("Add", UIControlStateNormal);
            button->addTarget(screen, "btnCountAction:", UIControlEventTouchUpInside);
            root->addSubview(button);
            buttons.push_back(button);
        }
        host.window()->setRootViewController(screen);
        host.settle();
    }

    std::string run(const std::string& steps, FlowRunOptions options = {},
                    std::filesystem::path file = "t.yaml") {
        std::string error;
        auto flow = parseFlowText("---\n" + steps, file, error);
        if (!flow) return error;
        std::ostringstream out;
        // A new runner for each call, while the host stays, so taps, hidden views and the clock
        // carry over from one call to the next within a test.
        FlowRunner runner(host, out, options);
        dumped = "";
        std::string result = runner.run(*flow);
        dumped = out.str();
        return result;
    }

    // Declared first and therefore destroyed last, after the views the fixture holds.
    HeadlessHost host;
    std::shared_ptr<FlowTestScreen> screen;
    std::shared_ptr<UILabel> title;
    std::vector<std::shared_ptr<UIButton>> buttons;
    std::string dumped;
};

TEST_F(FlowSteps, SelectorsMatchOutletsActionsTextAndIndex) {
    EXPECT_EQ(run("- assertText: {id: lblTitle, text: Balance}\n"), "");
    EXPECT_EQ(run("- tapOn: {id: btnCountAction}\n"), ""); // without the colon
    EXPECT_EQ(run("- tapOn: {id: \"btnCountAction:\", index: 1}\n"), "");
    EXPECT_EQ(run("- tapOn: Add\n"), ""); // a plain string is a text
    // One tap from each of the three forms of selector above.
    EXPECT_EQ(screen->taps, 3);
    EXPECT_EQ(run("- assertVisible: {class: UIButton, index: 1}\n"), "");
    // Indexes count from 0, so with two buttons the index 2 finds nothing.
    EXPECT_NE(run("- assertVisible: {class: UIButton, index: 2}\n"), "");
}

// Each case spoils the tap in another way, and the message must say which. The action's counter at
// the end shows that none got through.
TEST_F(FlowSteps, TapsFailOnHiddenOffScreenAndCoveredViews) {
    buttons[0]->setHidden(true);
    EXPECT_EQ(run("- tapOn: {id: btnCountAction, index: 0}\n"),
              "t.yaml:2: tapOn: UIButton \"Add\" is hidden");
    buttons[0]->setHidden(false);

    // Starts 110 points beyond the right edge of the 390-point window.
    buttons[1]->setFrame(CGRect(500, 200, 100, 44));
    EXPECT_EQ(run("- tapOn: {id: btnCountAction, index: 1}\n"),
              "t.yaml:2: tapOn: UIButton \"Add\" is off screen");

    // Lies over y = 150 to 350 and was added last, so it takes the touch meant for the button at y
    // = 200. The button itself is neither hidden nor off screen; just where the touch lands gives
    // it away.
    auto cover = UIView::create(CGRect(0, 150, 390, 200));
    screen->view()->addSubview(cover);
    std::string failure = run("- tapOn: {id: btnCountAction, index: 0}\n");
    EXPECT_NE(failure.find("lands on UIView, not on UIButton"), std::string::npos) << failure;
    EXPECT_EQ(screen->taps, 0);
}

TEST_F(FlowSteps, AssertionsReportWhatTheyFound) {
    EXPECT_EQ(run("- assertText: {id: lblTitle, text: Total}\n"),
              "t.yaml:2: assertText: expected \"Total\", found \"Balance\"");
    EXPECT_EQ(run("- assertScreen: HomeVC\n"),
              "t.yaml:2: assertScreen: expected HomeVC, found FlowTestScreen");
    EXPECT_EQ(run("- assertNotVisible: {id: lblTitle}\n"),
              "t.yaml:2: assertNotVisible: UILabel 'lblTitle' is visible");
    // The label still exists: being hidden is enough to count as not visible.
    title->setHidden(true);
    EXPECT_EQ(run("- assertNotVisible: {id: lblTitle}\n"), "");
    // Refused while the steps are parsed, so the runner never starts; the helper returns that
    // error in the same way.
    EXPECT_NE(run("- wait: -1\n"), "");
    EXPECT_NE(run("- eraseText: 2\n").find("no text field is focused"), std::string::npos);
}

TEST_F(FlowSteps, BackgroundTapsHitTheRootView) {
    struct Recorder : UIView {
        int touches = 0;
        void touchesBegan(const UITouchSet&, const UIEvent*) override { ++touches; }
    };
    // The step needs no target and passes when the touch meets the screen's background.
    EXPECT_EQ(run("- tapBackground: {}\n"), "");
}

TEST_F(FlowSteps, DumpListsTheTreeAsJsonLines) {
    EXPECT_EQ(run("- dump: {}\n"), "");
    // The line gives the label as SetUp built it, its frame as x, y, width and height. It is
    // compared as text, so the order of the keys is part of the format.
    EXPECT_NE(
        dumped.find(
            R"({"screen":"FlowTestScreen","view":"UILabel","outlet":"lblTitle","tag":0,"text":"Balance","hidden":false,"frame":[20,100,200,40]})"),
        std::string::npos)
        << dumped;
    // Actions are listed with their colon, as registered.
    EXPECT_NE(dumped.find(R"("actions":["btnCountAction:"])"), std::string::npos) << dumped;
}

TEST_F(FlowSteps, TypingSendsEachCharacterWholeThroughTheDelegate) {
    // Keeps what the field is about to insert, piece by piece. Returning true lets the edits
    // happen, so the field's final text can be checked too.
    struct Recorder : UITextFieldDelegate {
        std::vector<std::string> replacements;
        bool shouldChangeCharactersInRange(UITextField&, NSRange, const std::string& text) override {
            replacements.push_back(text);
            return true;
        }
    };
    auto recorder = std::make_shared<Recorder>();
    auto field = UIView::create<UITextField>(CGRect(20, 300, 300, 40));
    field->setOutletName("tfTO");
    field->setDelegate(recorder);
    screen->view()->addSubview(field);
    // Both take several bytes, so sending the text byte by byte would show up as more replacements
    // than expected.
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", acute = "e\xCC\x81";

    // The tap comes first because typing needs a field with the focus.
    EXPECT_EQ(run("- tapOn: {id: tfTO}\n- inputText: \"a" + flag + acute + "\"\n- eraseText: 2\n"), "");
    // Three insertions, then one empty replacement for each backspace. Each backspace takes a
    // whole character, which leaves just the a.
    EXPECT_EQ(recorder->replacements, (std::vector<std::string>{"a", flag, acute, "", ""}));
    EXPECT_EQ(field->text(), "a");
}

TEST_F(FlowSteps, RepeatRunsItsCommandsAndFailuresNameTheInnerStep) {
    EXPECT_EQ(run("- repeat: {times: 3, commands: [{tapOn: Add}, {wait: 0.1}]}\n"), "");
    EXPECT_EQ(screen->taps, 3);
    // Zero times is a valid count that runs nothing and passes.
    EXPECT_EQ(run("- repeat: {times: 0, commands: [{tapOn: Add}]}\n"), "");
    EXPECT_EQ(screen->taps, 3);
    EXPECT_EQ(
        run("- repeat:\n    times: 2\n    commands:\n      - tapOn: Add\n      - assertScreen: HomeVC\n"),
        "t.yaml:6: assertScreen: expected HomeVC, found FlowTestScreen");
    // The first round tapped once and then failed. A second round would have made it 5.
    EXPECT_EQ(screen->taps, 4) << "the first failure stops the repeat";
}

TEST_F(FlowSteps, WaitUntilJumpsToTheDeadlineThatMakesItHoldAndNamesWhatShowsAtTheTimeout) {
    title->setHidden(true);
    // Both changes wait on the main queue for moments of the virtual clock, 2.5 and 4 seconds from
    // now, so the test itself does not take that long.
    DispatchQueue::main().asyncAfter(2.5, [this] { title->setHidden(false); });
    DispatchQueue::main().asyncAfter(4, [this] { buttons[1]->setHidden(true); });
    double start = host.clock().now();
    EXPECT_EQ(run("- waitUntil: {visible: {id: lblTitle}}\n"), "");
    // Exactly 2.5: the wait ends at the moment the label appears, not at the next tick of some
    // polling interval.
    EXPECT_DOUBLE_EQ(host.clock().now() - start, 2.5);
    // Starts at 2.5 and may last until 4.5, so the change due at 4 comes in time. With the second
    // button hidden, no match is left at index 1.
    EXPECT_EQ(run("- waitUntil: {notVisible: {text: Add, index: 1}, timeout: 2}\n"), "");
    EXPECT_DOUBLE_EQ(host.clock().now() - start, 4);
    EXPECT_EQ(run("- waitUntil: {visible: Balance, timeout: 0}\n"), "") << "what holds at once takes no time";
    EXPECT_DOUBLE_EQ(host.clock().now() - start, 4);

    // Runs from 4 to its timeout at 7. The message lists what is on screen, and the second button,
    // hidden since 4, is missing from it.
    EXPECT_EQ(
        run("- waitUntil: {visible: Total, timeout: 3}\n"),
        "t.yaml:2: waitUntil: nothing matching {text: \"Total\"} was visible after 3.0 s; FlowTestScreen "
        "shows UILabel 'lblTitle', UIButton \"Add\"");
    EXPECT_DOUBLE_EQ(host.clock().now() - start, 7);
    // Without a timeout the wait lasts 10 seconds, which takes the clock from 7 to 17.
    EXPECT_EQ(run("- waitUntil: {notVisible: {id: lblTitle}}\n"),
              "t.yaml:2: waitUntil: UILabel 'lblTitle' was still visible after 10.0 s; FlowTestScreen shows "
              "UILabel 'lblTitle', UIButton \"Add\"");
    EXPECT_DOUBLE_EQ(host.clock().now() - start, 17);
}

TEST_F(FlowSteps, RunFlowRunsItsStepsOnlyWhenItsConditionHolds) {
    const struct {
        const char* when;
        bool runs;
    } cases[] = {
        {"{visible: {id: lblTitle}}", true},
        {"{visible: Total}", false},
        {"{notVisible: Total}", true},
        {"{notVisible: {class: UIButton}}", false},
    };
    for (const auto& c : cases) {
        int before = screen->taps;
        // The result is empty whether the steps ran or not, since a condition that does not hold
        // is no failure. The number of taps tells the two apart.
        EXPECT_EQ(
            run(std::string("- runFlow: {when: ") + c.when + ", commands: [{tapOn: Add}, {tapOn: Add}]}\n"),
            "")
            << c.when;
        EXPECT_EQ(screen->taps - before, c.runs ? 2 : 0) << c.when;
    }
    title->setHidden(true);
    // The inner step would fail if it ran, so passing shows that it was skipped. The opposite
    // condition on the same label lets it run and fail.
    EXPECT_EQ(run("- runFlow: {when: {visible: {id: lblTitle}}, commands: [{assertScreen: HomeVC}]}\n"), "")
        << "a hidden view is not visible";
    EXPECT_EQ(run("- runFlow: {when: {notVisible: {id: lblTitle}}, commands: [{assertScreen: HomeVC}]}\n"),
              "t.yaml:2: assertScreen: expected HomeVC, found FlowTestScreen");
}

TEST_F(FlowSteps, ScrollUntilVisibleNeedsATable) {
    // The centre, (195, 422), lies below the label and the buttons, so a tap there meets the bare
    // root view, which is no table.
    EXPECT_EQ(run("- scrollUntilVisible: {element: Balance}\n")
                  .rfind("t.yaml:2: scrollUntilVisible: no table lies under the centre of the screen (a tap "
                         "there lands on "
                         "UIView); name one with in: SELECTOR",
                         0),
              0u);
    // With in: the search starts at the named view and looks outwards for something that scrolls;
    // this label has nothing of the kind around it.
    EXPECT_EQ(run("- scrollUntilVisible: {element: Balance, in: {id: lblTitle}}\n"),
              "t.yaml:2: scrollUntilVisible: UILabel 'lblTitle' is not a scroll view, nor inside one");
}

// What a run tells its report: each step in the order it began, inside repeats and sub-flows,
// how it went and how long it took on the virtual clock, and the pictures it wrote.
TEST_F(FlowSteps, TheReportHoldsEachStepAndItsPictures) {
    auto dir = std::filesystem::temp_directory_path() / ("orvalo-report-" + std::to_string(getpid()));
    FlowReport report;
    // Asks for a record of each step besides the totals.
    report.keepsSteps = true;
    FlowRunOptions options;
    options.outputDirectory = dir;
    // A plain pointer to a local object, which must outlive the run.
    options.report = &report;
    // The last step fails on purpose, so the report also has to hold a failure and what came
    // before it.
    EXPECT_EQ(run("- wait: 0.5\n- repeat: {times: 2, commands: [{tapOn: Add}]}\n"
                  "- runFlow: {when: {visible: Total}, commands: [dump]}\n- screenshot: a.png\n"
                  "- assertScreen: HomeVC\n",
                  options),
              "t.yaml:6: assertScreen: expected HomeVC, found FlowTestScreen");
    using Status = FlowStepRecord::Status;
    // A repeat comes before its commands, which are one deeper and listed once per round. The
    // runFlow whose condition fails is a single skipped record, and the dump inside it has none.
    const struct {
        int depth;
        const char* name;
        Status status;
        double seconds;
    } expected[] = {
        {0, "wait", Status::Passed, 0.5},       {0, "repeat", Status::Passed, 0},
        {1, "tapOn", Status::Passed, 0},        {1, "tapOn", Status::Passed, 0},
        {0, "runFlow", Status::Skipped, 0},     {0, "screenshot", Status::Passed, 0},
        {0, "assertScreen", Status::Failed, 0},
    };
    ASSERT_EQ(report.records.size(), std::size(expected));
    // The skipped and the failed step count as well as the five that passed.
    EXPECT_EQ(report.steps, 7);
    EXPECT_DOUBLE_EQ(report.seconds, 0.5);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(report.records[i].depth, expected[i].depth) << i;
        EXPECT_EQ(report.records[i].name, expected[i].name) << i;
        EXPECT_EQ(report.records[i].status, expected[i].status) << i;
        EXPECT_DOUBLE_EQ(report.records[i].seconds, expected[i].seconds) << i;
    }
    // Both rounds of the tap carry the same place, since they come from one line of the file.
    EXPECT_EQ(report.records[2].where, "t.yaml:3");
    ASSERT_EQ(report.records[5].pictures.size(), 1u);
    EXPECT_EQ(report.records[5].pictures[0].kind, "screenshot");
    EXPECT_TRUE(std::filesystem::exists(report.records[5].pictures[0].path));

    // Handed from the flow's process to the run as text, and read back the same.
    report.failure = "t.yaml:6: assertScreen: expected HomeVC,\tfound\\ FlowTestScreen\nand more";
    // Tabs, backslashes and line breaks are the characters a text format is likely to use for
    // itself, so they show whether values are escaped on the way out and restored on the way in.
    report.records[0].argument = "{text: \"a\\tb\"}";
    // An unset list of files stays unset through the round trip, so it can be told from a process
    // that read none.
    EXPECT_FALSE(FlowReport::decode(report.encode()).filesRead) << "a process that did not say what it read";
    // Paths with a space, a tab and a backslash must come back unchanged, too.
    report.filesRead =
        std::vector<std::filesystem::path>{"t.yaml", "res/images/Group 9.svg", "odd\tname\\.xib"};
    FlowReport read = FlowReport::decode(report.encode());
    EXPECT_EQ(read.steps, report.steps);
    EXPECT_EQ(read.failure, report.failure);
    EXPECT_EQ(read.filesRead, report.filesRead);
    ASSERT_EQ(read.records.size(), report.records.size());
    for (std::size_t i = 0; i < read.records.size(); ++i) {
        EXPECT_EQ(read.records[i].where, report.records[i].where);
        EXPECT_EQ(read.records[i].argument, report.records[i].argument);
        EXPECT_EQ(read.records[i].status, report.records[i].status);
        EXPECT_EQ(read.records[i].pictures.size(), report.records[i].pictures.size());
    }
    std::filesystem::remove_all(dir);
}

TEST(HtmlReport, PicturesAreInlineAndTextsEscaped) {
    using namespace std::string_view_literals;
    // One byte left over gives two padding signs, two give one and three give none. The last entry
    // needs its sv ending: it fixes the length at three bytes, where a plain C string would stop
    // at the zero.
    const std::pair<std::string_view, const char*> cases[] = {
        {""sv, ""},        {"f"sv, "Zg=="},        {"fo"sv, "Zm8="},
        {"foo"sv, "Zm9v"}, {"foob"sv, "Zm9vYg=="}, {"\xff\xfe\x00"sv, "//4A"}};
    for (auto [bytes, encoded] : cases)
        EXPECT_EQ(base64(bytes), encoded) << encoded;

    auto picture =
        std::filesystem::temp_directory_path() / ("orvalo-picture-" + std::to_string(getpid()) + ".png");
    // Not a real picture. The page embeds the file's bytes as they are, so the four bytes of foob
    // must appear as Zm9vYg==, as in the table above.
    std::ofstream(picture, std::ios::binary) << "foob";
    // The file's name, the message and the step's argument all hold markup characters, so each
    // place on the page has to escape its own text.
    FlowResult result{"flows/a<b>.yaml", FlowResult::Outcome::Failed, "a.yaml:2: tapOn: \"<&>\"", 0.5, {}};
    result.report.steps = 1;
    result.report.records.push_back({0,
                                     "a.yaml:2",
                                     "tapOn",
                                     "{text: \"<&>\"}",
                                     FlowStepRecord::Status::Failed,
                                     0.25,
                                     {{"actual", picture}}});
    std::ostringstream html;
    writeHtmlReport(html, {result});
    std::string page = html.str();
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">", 0),
              0u);
    EXPECT_NE(page.find("<title>Orvalo flows: 0 passed, 1 failed</title>"), std::string::npos);
    EXPECT_NE(page.find("flows/a&lt;b&gt;.yaml"), std::string::npos) << page;
    EXPECT_NE(page.find("<pre class=\"failure\">a.yaml:2: tapOn: &quot;&lt;&amp;&gt;&quot;</pre>"),
              std::string::npos);
    EXPECT_NE(page.find("src=\"data:image/png;base64,Zm9vYg==\"/>"), std::string::npos);
    // Searches the whole page, which also covers the argument in the table of steps.
    EXPECT_EQ(page.find("<&>"), std::string::npos);
    EXPECT_NE(page.find("<th scope=\"col\">where</th>"), std::string::npos) << "headers name their column";

    // A carriage return is a line break on the page: HTML5 refuses one as a character reference.
    result.message = "one\r\ntwo\rthree";
    std::ostringstream lines;
    writeHtmlReport(lines, {result});
    // A carriage return with a line feed counts as one break, and a carriage return alone as one,
    // too.
    EXPECT_NE(lines.str().find("<pre class=\"failure\">one&#10;two&#10;three</pre>"), std::string::npos);
    // The JUnit report differs here: xmlEscaped writes a carriage return as &#13;.
    EXPECT_EQ(lines.str().find("&#13;"), std::string::npos);
    std::filesystem::remove(picture);
}

TEST_F(FlowSteps, LongPressesAndDragsGoThroughTheTouchPath) {
    EXPECT_EQ(run("- longPressOn: {id: btnCountAction, duration: 0.5}\n"), "");
    EXPECT_EQ(screen->taps, 1) << "a button takes a long press as a press";
    double before = host.clock().now();
    EXPECT_EQ(run("- longPressOn: Add\n"), "");
    // A long press without a duration holds for one second of the virtual clock.
    EXPECT_DOUBLE_EQ(host.clock().now() - before, 1.0);
    EXPECT_EQ(screen->taps, 2);
    // A drag that leaves the button is no press.
    EXPECT_EQ(run("- swipe: {text: Add, index: 0, direction: down, distance: 150}\n"), "");
    // The button is 44 points high, so a drag of 150 downwards ends well outside it and the count
    // stays at 2.
    EXPECT_EQ(screen->taps, 2);
}

// Makes a reference picture, compares against it unchanged, then changes one text and follows
// where the pictures of the failed comparison go.
TEST_F(FlowSteps, ScreenshotChecksCompareWithAReferenceAndShowTheDifference) {
    auto dir = std::filesystem::temp_directory_path() / ("orvalo-shots-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // A path in a real folder, since reference pictures are found beside the flow's file. The file
    // itself is never written.
    auto file = dir / "t.yaml";
    EXPECT_NE(run("- assertScreenshot: ref/window.png\n", {}, file).find("cannot read the reference"),
              std::string::npos);
    FlowRunOptions update;
    // With this set, the step writes the reference and passes. It also creates the ref folder,
    // which did not exist.
    update.updateReferences = true;
    EXPECT_EQ(run("- assertScreenshot: {path: ref/window.png, scale: 2}\n", update, file), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "ref/window.png")) << "written beside the flow's file";
    EXPECT_EQ(run("- assertScreenshot: {path: ref/window.png, scale: 2}\n", {}, file), "");

    // The reference was made at scale 2, so it is 780 × 1688 pixels. Without a scale the window is
    // drawn at 1.0, and pictures of different sizes are refused, not compared.
    EXPECT_NE(run("- assertScreenshot: ref/window.png\n", {}, file)
                  .find("pixels, the window at scale 1.0 is 390 × 844"),
              std::string::npos);
    title->setText("Balance!");
    std::string failure = run("- assertScreenshot: {path: ref/window.png, scale: 2}\n", {}, file);
    EXPECT_NE(failure.find("pixels ("), std::string::npos) << failure;
    // Without a tolerance of its own the step allows no pixel to differ.
    EXPECT_NE(failure.find("differ from " + (dir / "ref/window.png").string() + " (tolerance 0.0)"),
              std::string::npos)
        << failure;
    // With no output folder set, the actual picture and the difference are written beside the
    // reference.
    EXPECT_TRUE(std::filesystem::exists(dir / "ref/window.actual.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "ref/window.diff.png"));
    EXPECT_EQ(run("- assertScreenshot: {path: ref/window.png, scale: 2, tolerance: 0.01}\n", {}, file), "")
        << "a few changed glyphs are well under 1 % of the window";

    FlowRunOptions output;
    output.outputDirectory = dir / "out";
    // The comparison fails and ends the flow, so the screenshot after it is not taken. That is why
    // the next run repeats the screenshot alone.
    EXPECT_NE(run("- assertScreenshot: {path: ref/window.png, scale: 2}\n- screenshot: shots/a.png\n", output,
                  file),
              "");
    // The reference is still read from beside the flow, but the difference goes to out, under the
    // flow's name without its extension and without the reference's own folder.
    EXPECT_TRUE(std::filesystem::exists(dir / "out/t/window.diff.png")) << "pictures go to the flow's folder";
    EXPECT_EQ(run("- screenshot: shots/a.png\n", output, file), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "out/t/shots/a.png"));
    std::filesystem::remove_all(dir);
}

// In an output folder a flow writes only inside its own folder there, and never through a link.
TEST_F(FlowSteps, PicturesStayInTheFlowsOutputFolder) {
    namespace fs = std::filesystem;
    auto dir = fs::temp_directory_path() / ("orvalo-escape-" + std::to_string(getpid()));
    // Creates the flow's own output folder, named t after t.yaml, in advance so that links can be
    // placed in it.
    fs::create_directories(dir / "out/t");
    std::ofstream(dir / "victim.png") << "untouched";
    // Two links that lead out of the folder: one to a file, which writing would replace, and one
    // to the folder above, in which a new file could be made.
    fs::create_symlink(dir / "victim.png", dir / "out/t/planted.png");
    fs::create_symlink(dir, dir / "out/t/away");
    auto file = dir / "t.yaml";
    FlowRunOptions output;
    output.outputDirectory = dir / "out";
    // A path may use .. as long as it ends inside: c/../d.png is d.png in the flow's folder, while
    // a/../../escaped.png would land in out itself.
    const struct {
        std::string step;
        std::string error; // empty when the picture is written
    } cases[] = {
        {"screenshot: shots/a.png", ""},
        {"screenshot: ./b.png", ""},
        {"screenshot: c/../d.png", ""},
        {"screenshot: ../escaped.png", "screenshot: ../escaped.png leaves the output folder"},
        {"screenshot: a/../../escaped.png", "screenshot: a/../../escaped.png leaves the output folder"},
        {"screenshot: {path: \"" + (dir / "escaped.png").string() + "\"}",
         "screenshot: " + (dir / "escaped.png").string() + " is absolute: it would leave the output folder"},
        {"screenshot: planted.png", "screenshot: planted.png leaves the output folder through the link"},
        {"screenshot: away/escaped.png",
         "screenshot: away/escaped.png leaves the output folder through the link"},
        {"screenshot: shots/..", "screenshot: shots/.. names a folder, not a file"},
    };
    for (const auto& c : cases) {
        std::string failure = run("- " + c.step + "\n", output, file);
        if (c.error.empty())
            EXPECT_EQ(failure, "") << c.step;
        else
            EXPECT_NE(failure.find("t.yaml:2: " + c.error), std::string::npos) << c.step << ": " << failure;
    }
    EXPECT_TRUE(fs::exists(dir / "out/t/shots/a.png"));
    EXPECT_TRUE(fs::exists(dir / "out/t/b.png"));
    EXPECT_TRUE(fs::exists(dir / "out/t/d.png"));
    // A refused step must leave nothing behind, neither in the folder around the output nor in out
    // itself.
    EXPECT_FALSE(fs::exists(dir / "escaped.png"));
    EXPECT_FALSE(fs::exists(dir / "out/escaped.png"));
    // Reading the link's target shows that the refusal came before anything was written through
    // it.
    std::ifstream victim(dir / "victim.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "untouched");

    // Nor through a link planted where a failed check's picture goes.
    fs::create_symlink(dir / "victim.png", dir / "out/t/window.actual.png");
    // Makes the reference first, without an output folder, so it lands beside the flow's file and
    // not among the links.
    FlowRunOptions update;
    update.updateReferences = true;
    EXPECT_EQ(run("- assertScreenshot: window.png\n", update, file), "");
    // Changes the picture so that the next comparison fails and wants to write window.actual.png,
    // where the link stands.
    title->setText("Changed");
    std::string failure = run("- assertScreenshot: window.png\n", output, file);
    EXPECT_NE(failure.find("leaves the output folder through the link"), std::string::npos) << failure;
    std::ifstream still(dir / "victim.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(still), {}), "untouched");
    fs::remove_all(dir);
}

// What XML 1.0 forbids and HTML5 refuses becomes U+FFFD; what both hold stays as it was.
TEST(JUnitReport, EscapesWhatXMLAndHTMLCannotHold) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"a<b>&\"c\"\n", "a&lt;b&gt;&amp;&quot;c&quot;&#10;"},
        {"tab\tcr\r", "tab&#9;cr&#13;"},
        {"bell\x07 bad\xFF end", "bell\uFFFD bad\uFFFD end"},
        {"nul\0!"s, "nul\uFFFD!"},
        {"del\x7F", "del\uFFFD"},
        {"next line\u0085 csi\u009B", "next line\uFFFD csi\uFFFD"},
        {"\uFDD0\uFDEF\uFFFE\uFFFF\U0001FFFE\U0010FFFF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"é 😀 \u00A0\uFDCF\uFDF0\uFFFD\U0001FFFD", "é 😀 \u00A0\uFDCF\uFDF0\uFFFD\U0001FFFD"},
        {"\xC0\xAF \xED\xA0\x80", "\uFFFD\uFFFD \uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(xmlEscaped(text), escaped) << text;
}

TEST(JUnitReport, OneCasePerFlowWithTheFailureLine) {
    std::ostringstream xml;
    // One flow for each outcome. A failed check counts under failures and a crash under errors, so
    // a reader can tell a wrong result from an app that stopped.
    writeJUnitReport(
        xml, {{"flows/a.yaml", FlowResult::Outcome::Passed, "", 0.25, {}},
              {"flows/b.yaml", FlowResult::Outcome::Failed, "flows/b.yaml:4: tapOn: no view", 1.5, {}},
              {"flows/c.yaml", FlowResult::Outcome::Crashed, "the app crashed (signal 11)", 0.1, {}}});
    std::string text = xml.str();
    // The total time is 0.25 + 1.5 + 0.1 = 1.85, written with three decimals.
    EXPECT_NE(text.find(R"(<testsuites name="orvalo flows" tests="3" failures="1" errors="1" time="1.850">)"),
              std::string::npos)
        << text;
    // The path without its extension becomes a dotted class name, and its last part the name of
    // the case. A flow that passed has nothing inside its element.
    EXPECT_NE(text.find(R"(<testcase name="a" classname="flows.a" file="flows/a.yaml" time="0.250"/>)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<failure message="flows/b.yaml:4: tapOn: no view" type="FlowFailure">)"),
              std::string::npos)
        << text;
    // The longer raw-string delimiter is needed because the text holds a bracket followed by a
    // quote, which would end a plain one.
    EXPECT_NE(text.find(R"x(<error message="the app crashed (signal 11)" type="AppStopped">)x"),
              std::string::npos)
        << text;
}

// A tap is named as the recorder and the monkey write it, as the app stands.
class Recording : public ::testing::Test {
protected:
    // Starts the app with its own first screen, unlike FlowSteps, and settles it so that views
    // have their final frames before a test looks them up.
    void SetUp() override {
        host.launch("AppDelegate");
        host.settle();
    }
    // Finds where a view is, in window coordinates, by the same selectors flows use, and takes the
    // first match. The text must be a valid selector. When nothing matches, the test is marked as
    // failed and an empty rectangle returned, so the caller carries on.
    CGRect frameOf(const std::string& selectorText) {
        std::string error;
        auto selector = parseSelector(YAML::Load(selectorText), {}, error);
        auto views = findViews(host.window()->topViewController()->view(), *selector);
        EXPECT_FALSE(views.empty()) << selectorText;
        return views.empty() ? CGRect{} : frameInWindow(*views.front());
    }
    CGPoint centreOf(const std::string& selectorText) { return frameOf(selectorText).center(); }
    HeadlessHost host;
};

TEST_F(Recording, TapsAreNamedByOutletActionTagThenTextWithAnIndexOnlyWhenNeeded) {
    UIWindow& window = *host.window();
    // The number keys share one action, so its name alone would not say which key was tapped; the
    // tag is added.
    EXPECT_EQ(tapStep(window, centreOf("{id: btnNumberActionWithSender, tag: 5}")),
              "tapOn: {id: \"btnNumberActionWithSender:\", tag: 5}");
    EXPECT_EQ(tapStep(window, centreOf("{id: btnPayAction}")), "tapOn: {id: \"btnPayAction\"}");
    // Labels take no touches: a tap on one is a tap on what lies beneath, here the screen itself.
    EXPECT_EQ(tapStep(window, centreOf("{id: lblAmount}")), "tapBackground: {}");
    // The five tabs are 78 points wide each: 39 is the middle of the first and 351 = 39 + 4 × 78
    // that of the last.
    EXPECT_EQ(tapStep(window, {39, 785}), "selectTab: 0");
    EXPECT_EQ(tapStep(window, {351, 785}), "selectTab: 4");

    // Goes to the first tab without a touch, then settles, as the rows below are looked up by
    // where they are.
    app().tabBarController->setSelectedIndex(0);
    host.settle();
    // A row's label says what it is, its outlet does not (every row has one).
    EXPECT_EQ(tapStep(window, centreOf("{text: Direct Deposit}")), "tapOn: {text: \"Direct Deposit\"}");
    host.tap(centreOf("{id: btnARAction}"));
    // Gives the screen that the tap opens a second of virtual time to arrive before its button is
    // looked up.
    host.advance(1);
    EXPECT_EQ(tapStep(window, centreOf("{id: btnCopyA}")), "tapOn: {id: \"btnCopyA\"}");
    EXPECT_EQ(tapStep(window, {195, 100}), "tapBackground: {}");
}

// Drives the app as the window host does: each event is told to the recorder, then handed to
// the app, at its moment on the clock, with the work that fell due before it done first.
struct WindowSession {
    // References to what the fixture owns, so a session must not be used after its host or
    // recorder is gone.
    HeadlessHost& host;
    FlowRecorder& recorder;

    UIWindow& window() { return *host.window(); }
    double now() { return host.clock().now(); }
    // Moves the clock forward to a moment and runs the work due on the way. A moment already past
    // is ignored, as the clock does not go back.
    void at(double time) {
        if (time > now()) host.advance(time - now());
    }
    // Press, move and lift are separate so that a test can build drags, holds and touches that end
    // elsewhere.
    void press(CGPoint point, double time) {
        at(time);
        // The recorder comes first: the touch may change the screen, and the step has to name what
        // was under the finger before that.
        recorder.touchWillBegin(window(), point, now());
        window().sendTouchBegan(point, now());
        host.settle();
    }
    void move(CGPoint point, double time) {
        at(time);
        window().sendTouchMoved(point, now());
        host.settle();
    }
    void lift(CGPoint point, double time) {
        at(time);
        // False means the finger was really lifted; true is for a touch the window lost track of.
        recorder.touchWillEnd(window(), point, now(), false);
        window().sendTouchEnded(point, now());
        host.settle();
    }
    void tap(CGPoint point, double time) {
        press(point, time);
        // A tap lasts 0.01 seconds, so the clock ends that much after the given moment.
        lift(point, time + 0.01);
    }
    void key(const std::string& name, double time) {
        at(time);
        // The name must be one keyNamed knows, as the result is used unchecked.
        UIKey key = *keyNamed(name);
        // The reverse of the order for touches: the key is delivered first, because the recorder
        // has to be told whether anything took it.
        bool taken = window().sendKey(key, now()) != UIKeyDelivery::Ignored;
        recorder.keyWasPressed(window(), key, taken, now());
        host.settle();
    }
    void type(const std::string& text, double time) {
        at(time);
        // Text is recorded just while a field is being edited. The window gets it in either case,
        // as a keyboard would send it.
        if (window().editingField()) recorder.textWillBeTyped(window(), text, now());
        window().sendText(text);
        host.settle();
    }
};

// Where a window ends: the screen on top and every text it shows.
std::vector<std::string> endOf(UIWindow& window) {
    // Two windows count as ending alike when these lists are equal, so texts are gathered in a
    // fixed order: a view before its subviews, and those in their own order.
    auto top = window.topViewController();
    std::vector<std::string> shown{top ? top->className() : "no screen"};
    // A std::function because the lambda calls itself for the subviews.
    std::function<void(const std::shared_ptr<UIView>&)> collect = [&](const std::shared_ptr<UIView>& view) {
        // A view is left out when it has no text or is not shown. Its subviews are still visited
        // and judged for themselves.
        if (auto text = displayedText(*view); text && isShown(*view)) shown.push_back(*text);
        for (auto& subview : view->subviews())
            collect(subview);
    };
    if (top) collect(top->view());
    return shown;
}

// Reads a whole file unchanged; one that cannot be opened reads as empty.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The recorder on a file in a folder of its own; each test's session is recorded, then the file
// is read as a flow and replayed in a fresh app, which must end where the session did.
class RecordedSession : public Recording {
protected:
    void SetUp() override {
        // The app has to be up before the recorder is created, so the base fixture comes first.
        Recording::SetUp();
        folder = std::filesystem::temp_directory_path() / ("orvalo-recording-" + std::to_string(getpid()));
        // Left-overs would upset the tests that count what lies in the folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = folder / "session.yaml";
        std::string error;
        // The number is the wall-clock time the recording starts at, given so that the header does
        // not depend on the day the test is run. On failure the result is null and error says why.
        recorder = FlowRecorder::create(path, 1'797'249'600, error);
        ASSERT_TRUE(recorder) << error;
    }
    void TearDown() override {
        // The recorder is let go before its folder is deleted, as it may still have a file there.
        recorder.reset();
        std::filesystem::remove_all(folder);
    }
    WindowSession session() { return {host, *recorder}; }
    // The middle of a tab, counted from 0: tab 2 is at 39 + 2 × 78 = 195.
    CGPoint tab(int index) { return {39.0 + 78 * index, 785}; }
    // Closes the window and replays the file: empty when the replay passed and ended as the
    // session did, else what went wrong.
    std::string closeAndReplay() {
        // Noted before the window closes, while the app still shows where the session ended.
        auto ended = endOf(*host.window());
        recorder->windowWillClose(*host.window(), host.clock().now());
        // Letting go of the recorder after the closing call makes sure its file is finished before
        // it is read.
        recorder.reset();
        std::string error;
        auto flow = parseFlow(path, error);
        if (!flow) return "the recording does not read as a flow: " + error + "\n" + fileText(path);
        // A fresh host, so nothing the session did can help the replay along.
        HeadlessHost replay;
        replay.launch("AppDelegate");
        std::ostringstream out;
        // Steps are run as from the command line, checks at the end of the recording included, and
        // the first failure is returned with the file's text for the log.
        if (std::string failure = FlowRunner(replay, out).run(*flow); !failure.empty())
            return "the replay fails: " + failure + "\n" + fileText(path);
        // The file's own checks may pass although some text differs, so the two ends are compared
        // in full as well.
        if (endOf(*replay.window()) != ended) return "the replay ends elsewhere\n" + fileText(path);
        return {};
    }
    std::filesystem::path folder, path;
    std::shared_ptr<FlowRecorder> recorder;
};

TEST_F(RecordedSession, TheFileIsAFlowAfterEveryStepAndTakesTheNamedOnesPlaceAtTheEnd) {
    { std::ofstream(path) << "an earlier recording\n"; }
    // Holds references to the fixture's host and recorder, so its taps and the direct calls below
    // act on one session.
    auto window = session();
    window.tap(centreOf("{id: btnNumberActionWithSender, tag: 7}"), host.clock().now());
    // Were the app to stop here, what is written is a flow already, beside the named file,
    // which is as it was.
    std::string error;
    ASSERT_FALSE(recorder->partialPath().empty());
    // Both files are in one folder, which lets the finished one take the place of the named one by
    // a rename.
    EXPECT_EQ(recorder->partialPath().parent_path(), folder);
    EXPECT_TRUE(parseFlow(recorder->partialPath(), error)) << error;
    EXPECT_EQ(fileText(path), "an earlier recording\n");
    window.tap(centreOf("{id: btnNumberActionWithSender, tag: 10}"), host.clock().now() + 0.6);
    window.tap(centreOf("{id: btnNumberActionWithSender, tag: 5}"), host.clock().now() + 0.6);
    // Copied now, because closeAndReplay lets go of the recorder and its path could not be asked
    // for afterwards.
    const auto partial = recorder->partialPath();
    EXPECT_EQ(closeAndReplay(), "");
    std::string text = fileText(path);
    // The keys with the tags 7, 10 and 5 were tapped in turn, and the amount at the end reads
    // $7.5.
    EXPECT_NE(text.find("- assertText: {id: \"lblAmount\", text: \"$7.5\"}"), std::string::npos) << text;
    // The screen's caption, which no outlet names; not its title "Pay", which its button shows too,
    // nor what the keys show.
    EXPECT_NE(text.find("- assertVisible: {text: \"Enter the amount to send\"}"), std::string::npos) << text;
    EXPECT_EQ(text.find("- assertVisible: {text: \"Pay\"}"), std::string::npos) << text;
    EXPECT_EQ(text.find("- assertVisible: {text: \"7\"}"), std::string::npos) << text;
    EXPECT_NE(text.find("now: \"2026-12-14T"), std::string::npos) << text;
    // Once the recording has its final name, the partial file must be gone.
    EXPECT_FALSE(std::filesystem::exists(partial));
}

TEST_F(RecordedSession, ASessionThatRecordsNothingLeavesTheFileAsItWas) {
    { std::ofstream(path) << "an earlier recording\n"; }
    auto window = session();
    // A key nothing takes, and a touch the window lost sight of, are nothing to replay.
    window.key("F5", host.clock().now());
    CGPoint key = centreOf("{id: btnNumberActionWithSender, tag: 7}");
    window.press(key, host.clock().now() + 0.2);
    // The touch is reported as lost, so the press before it must not become a tap. The recorder is
    // told before the window, as with a lift.
    recorder->touchWillEnd(*host.window(), key, host.clock().now() + 0.1, true);
    host.window()->sendTouchCancelled(key, host.clock().now());
    recorder->windowWillClose(*host.window(), host.clock().now() + 1);
    recorder.reset();
    EXPECT_EQ(fileText(path), "an earlier recording\n");
    // The entry is the earlier recording; a partial file would be the second.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "nothing left beside it";
}

TEST_F(RecordedSession, QuickTapsWhileATimerRunsReplayAtTheirMoments) {
    // $25 added from home: the loader spins for three seconds while taps land every 30 ms on
    // where the tabs are; the window closes just after the success screen shows. Each pause is
    // short, but together they are most of the wait.
    auto window = session();
    window.tap(tab(0), host.clock().now());
    window.tap(centreOf("{id: addCashBtnAction}"), host.clock().now() + 0.2);
    window.tap(centreOf("{id: btnAmmountAction, tag: 1}"), host.clock().now() + 0.6);
    // The moment the loader starts, from which the loop below measures.
    const double added = host.clock().now();
    // A pause of 0.02 and a press of 0.01 make 0.03 seconds a tap, so about 120 taps fill the 3.6
    // seconds. Were each short pause dropped from the file, the replay would be seconds behind.
    for (int i = 0; host.clock().now() < added + 3.6; ++i)
        window.tap(tab(i % 5), host.clock().now() + 0.02);
    // Makes sure the session got past the loader; otherwise the replay would prove nothing about
    // the timer.
    ASSERT_EQ(host.window()->topViewController()->className(), "AddCashSuccessVC");
    window.at(host.clock().now() + 0.1);
    EXPECT_EQ(closeAndReplay(), "");
}

TEST_F(RecordedSession, QuickTabTapsAndATabLeftOnAnotherReplayToTheSameTab) {
    auto window = session();
    // Multiplying by 3 goes round the tabs as 0, 3, 1, 4, 2, so neighbours in time are not
    // neighbours on screen. The pauses go through 0, 0.015 and 0.03 seconds, which includes taps
    // without any pause between them.
    for (int i = 0; i < 40; ++i)
        window.tap(tab((i * 3) % 5), host.clock().now() + 0.015 * (i % 3));
    // Pressed on one tab and lifted on the next, a tap chooses neither.
    window.press(tab(1), host.clock().now() + 0.02);
    // The finger crosses to the next tab before it lifts, so the tab chosen last in the loop must
    // still be the one shown.
    window.move(tab(2), host.clock().now() + 0.02);
    window.lift(tab(2), host.clock().now() + 0.02);
    EXPECT_EQ(closeAndReplay(), "");
}

TEST_F(RecordedSession, DragsInATinyWindowAndLongHoldsAreKeptWithinWhatAFlowTakes) {
    // In a window made tiny, each pixel the mouse moves is many points: a drag across the home
    // list ends tens of thousands of points away.
    auto window = session();
    window.tap(tab(0), host.clock().now());
    CGPoint start = centreOf("{id: uitable}");
    window.press(start, host.clock().now() + 0.5);
    // A first move within reason, so the touch is a drag before it jumps far away.
    window.move({start.x, start.y - 900}, host.clock().now() + 0.05);
    // 40,793 points up from the start, far more than the 2000 that the file may hold.
    window.lift({start.x, start.y - 40'793}, host.clock().now() + 0.05);
    // Held for two minutes, a press is longer than a flow's longest.
    CGPoint button = centreOf("{id: addCashBtnAction}");
    window.press(button, host.clock().now() + 1);
    // Held for 120 seconds and written as 60, the longest a flow's press may last. The replay must
    // still end on the same screen.
    window.lift(button, host.clock().now() + 120);
    window.at(host.clock().now() + 1);
    EXPECT_EQ(closeAndReplay(), "");
    std::string text = fileText(path);
    EXPECT_NE(text.find("direction: up, distance: 2000}"), std::string::npos) << text;
    EXPECT_NE(text.find("duration: 60}"), std::string::npos) << text;
}

TEST_F(RecordedSession, ADragOnAButtonActsOnlyWhereTheFingerLifts) {
    // Replayed from the button's centre, the same drag would end elsewhere in it or beyond it.
    auto window = session();
    // An amount is entered first, so that the button has something to pay.
    window.tap(centreOf("{id: btnNumberActionWithSender, tag: 4}"), host.clock().now());
    // Taken once, before the drags, as both are measured from its edges.
    const CGRect pay = frameOf("{id: btnPayAction}");
    // From near its right edge out beyond it: the button does nothing.
    window.press({pay.maxX() - 10, pay.midY()}, host.clock().now() + 0.3);
    window.move({pay.maxX() + 20, pay.midY()}, host.clock().now() + 0.05);
    // From 10 points inside the right edge to 54 beyond it, 64 points in all. The second drag is
    // as long and goes the same way, so distance and direction alone could not tell the two apart.
    window.lift({pay.maxX() + 54, pay.midY()}, host.clock().now() + 0.05);
    window.at(host.clock().now() + 1);
    // A second without a change of screen shows that the first drag did nothing.
    ASSERT_EQ(host.window()->topViewController()->className(), "DollerVC");
    // From near its left edge to well inside it: the button pays.
    window.press({pay.minX() + 10, pay.midY()}, host.clock().now());
    window.move({pay.minX() + 40, pay.midY()}, host.clock().now() + 0.05);
    window.lift({pay.minX() + 74, pay.midY()}, host.clock().now() + 0.05);
    window.at(host.clock().now() + 0.5);
    ASSERT_EQ(host.window()->topViewController()->className(), "PayVC");
    EXPECT_EQ(closeAndReplay(), "");
}

TEST_F(RecordedSession, APasteIsRecordedWithTheClipboardItTook) {
    auto window = session();
    window.tap(centreOf("{id: btnNumberActionWithSender, tag: 4}"), host.clock().now());
    // Return pays like the button, which opens the screen with the field to paste into.
    window.key("Return", host.clock().now() + 0.3);
    window.at(host.clock().now() + 0.5);
    ASSERT_EQ(host.window()->topViewController()->className(), "PayVC");
    window.tap(centreOf("{id: tfTO}"), host.clock().now());
    // A text with more commas and colons than a flow's reader takes unescaped.
    std::string pasted;
    // Builds a little over 1,048,576 bytes, so a long text is tested together with the awkward
    // characters.
    for (int i = 0; pasted.size() < (1 << 20); ++i)
        pasted += "name" + std::to_string(i) + ", key: [value]; ";
    // Set from outside the app, so the replay has no other way to get this text and the recording
    // must contain it.
    UIPasteboard::generalPasteboard().setString(pasted);
    window.key("Ctrl+V", host.clock().now() + 0.2);
    window.type("q", host.clock().now() + 0.2);
    // Copied in the app, the text is the replay's to paste too: it is not written again.
    window.key("Ctrl+A", host.clock().now() + 0.2);
    window.key("Ctrl+C", host.clock().now() + 0.2);
    // Moves the cursor to the end and drops the selection, so the next paste adds to the text and
    // does not replace it.
    window.key("End", host.clock().now() + 0.2);
    window.key("Ctrl+V", host.clock().now() + 0.2);
    // The first paste and its q, then both again from the copy. This confirms the session before
    // the replay is judged against it.
    ASSERT_EQ(host.window()->editingField()->text(), pasted + "q" + pasted + "q");
    EXPECT_EQ(closeAndReplay(), "");
    std::string text = fileText(path);
    std::size_t first = text.find("- setClipboard: ");
    EXPECT_NE(first, std::string::npos);
    // Looks for a second setClipboard after the first; the paste of the copied text must not have
    // added one.
    EXPECT_EQ(text.find("- setClipboard: ", first + 1), std::string::npos) << "one clipboard written";
}

TEST_F(RecordedSession, AStepTooLargeForAFlowEndsTheRecordingThereAndItStillReads) {
    auto window = session();
    window.tap(centreOf("{id: btnNumberActionWithSender, tag: 4}"), host.clock().now());
    window.key("Return", host.clock().now() + 0.3);
    window.at(host.clock().now() + 0.5);
    window.tap(centreOf("{id: tfTO}"), host.clock().now());
    // The clipboard alone is as long as a whole flow file may be, so the paste cannot fit beside
    // what is already written.
    UIPasteboard::generalPasteboard().setString(std::string(kLargestFlowFile, 'x'));
    window.key("Ctrl+V", host.clock().now() + 0.2);
    // Comes after the step that did not fit. It must stay out of the file as well, or the replay
    // would type it into a field that lacks the pasted text.
    window.type("q", host.clock().now() + 0.2);
    // Closed by hand, not through closeAndReplay, because the shortened recording cannot end where
    // the session did.
    recorder->windowWillClose(*host.window(), host.clock().now() + 1);
    recorder.reset();
    std::string error;
    auto flow = parseFlow(path, error);
    ASSERT_TRUE(flow) << error;
    std::string text = fileText(path);
    EXPECT_NE(
        text.find("# The recording stops here: the next step would make the file longer than a flow may be."),
        std::string::npos)
        << text;
    // The closing checks describe the end of the session, which this file does not reach, so none
    // may be written.
    EXPECT_EQ(text.find("assertScreen"), std::string::npos) << "where a replay ends is not known";
    HeadlessHost replay;
    replay.launch("AppDelegate");
    std::ostringstream out;
    // What was recorded up to that point must still play without a failure.
    EXPECT_EQ(FlowRunner(replay, out).run(*flow), "");
}

} // namespace
