#include "platform/resources/ResourceFile.h"

#include "platform/foundation/file_text.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/SceneManifestFile.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// A screen with one outlet and one action, for wiring checks.
class ResourceTestScreen : public UIViewController {
    ORVALO_CLASS(ResourceTestScreen)
public:
    // Weak, so the outlet does not keep the label alive: lock() gives it only while something else
    // still holds the label.
    std::weak_ptr<UILabel> lblTitle;
    // Counts the calls of the action, so a test can tell one delivery from none or from two.
    int taps = 0;
    void btnGoAction(const std::shared_ptr<NSObject>&) { ++taps; }
};

} // namespace

// These strings are what the markup in the tests refers to: class="ResourceTestScreen",
// outlet="lblTitle" and action="btnGoAction:", with the colon as part of the name. A name changed
// here has to change in the markup too, or well-formed scenes are refused and malformed ones
// report another fault than the one under test.
ORVALO_REGISTER_CLASS(ResourceTestScreen, UIViewController) {
    c.outlet("lblTitle", &ResourceTestScreen::lblTitle);
    c.action("btnGoAction:", &ResourceTestScreen::btnGoAction);
}

namespace {

// Returns the message for a storyboard with this body, or an empty string when it parses.
std::string storyboardError(const std::string& body) {
    ResourceError error;
    auto file = parseResourceText("<storyboard name=\"Test\">\n" + body + "\n</storyboard>\n",
                                  "Test.storyboard", ResourceKind::Storyboard, error);
    return file ? std::string() : error.text();
}

// Pairs a body holding one fault with a piece of the message it must give. Pieces that begin with
// "Test.storyboard:" and a number pin the line as well; the others check the wording alone.
TEST(ResourceFile, MalformedFilesNameTheFileTheLineAndTheFault) {
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label frame=\"1 2 3\"/></view></scene>",
         "Test.storyboard:2: frame: expected 4 numbers (x y width height)"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\">\n<view>\n<label "
         "textColor=\"#GG0000\"/></view></scene>",
         "Test.storyboard:4: textColor:"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label sparkle=\"yes\"/></view></scene>",
         "Test.storyboard:2: unknown property 'sparkle' for UILabel"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><gadget/></view></scene>",
         "Test.storyboard:2: unknown element <gadget>"},
        {"<scene identifier=\"A\" class=\"NoSuchScreen\"><view/></scene>",
         "Test.storyboard:2: unknown class 'NoSuchScreen'"},
        {"<scene identifier=\"A\" class=\"UILabel\"><view/></scene>", "is not a view controller"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label "
         "class=\"UIButton\"/></view></scene>",
         "class 'UIButton' is not a kind of UILabel"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label "
         "outlet=\"lblMissing\"/></view></scene>",
         "no object here has an outlet 'lblMissing'"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><button "
         "action=\"btnStopAction:\"/></view></scene>",
         "ResourceTestScreen has no action 'btnStopAction:'"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label "
         "action=\"btnGoAction:\"/></view></scene>",
         "an action needs a control"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><button tag=\"x1\"/></view></scene>",
         "tag: expected a whole number"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view/></scene>\n<scene identifier=\"A\" "
         "class=\"ResourceTestScreen\"><view/></scene>",
         "Test.storyboard:3: scene 'A' is defined twice"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><prototype "
         "identifier=\"C\"/></view></scene>",
         "a cell prototype must be inside a <tableView>"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label></view></scene>",
         "Test.storyboard:2: malformed XML"},
        {"<scene identifier=\"A\"><view/></scene>", "Test.storyboard:2: <scene> needs class=\"…\""},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><tableView><prototype identifier=\"C\" "
         "rowHeight=\"0\"/></tableView></view></scene>",
         "Test.storyboard:2: rowHeight: expected a number from 1 to 100000, got '0'"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label text=\"a\" "
         "text=\"b\"/></view></scene>",
         "Test.storyboard:2: attribute 'text' is given twice"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label outlet=\"lblTitle\"/>\n<label "
         "outlet=\"lblTitle\"/></view></scene>",
         "Test.storyboard:3: outlet 'lblTitle' is connected twice"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view>\n  stray words\n</view></scene>",
         "Test.storyboard:3: unexpected text inside <view>"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label text=\"a&#0;b\"/></view></scene>",
         "Test.storyboard:2: character reference '&#0;' names no character that XML allows"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label text=\"\xC3\"/></view></scene>",
         "Test.storyboard:2: not valid UTF-8 (byte 0xC3)"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><button action=\"btnGoAction:\" "
         "event=\"tap\"/></view></scene>",
         "event: expected one of touchUpInside, touchDown, valueChanged, editingChanged, got 'tap'"},
        // A scene's other attributes are its controller's properties; views' accessibility and
        // key equivalents are checked like any property.
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\" sparkle=\"yes\"><view/></scene>",
         "Test.storyboard:2: unknown property 'sparkle' for ResourceTestScreen"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label accessibilityTraits=\"button "
         "shiny\"/></view></scene>",
         "Test.storyboard:2: accessibilityTraits: unknown trait 'shiny' (expected none or button, link, "
         "header"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label "
         "accessibilityTraits=\" \"/></view></scene>",
         "accessibilityTraits: expected trait names such as button or staticText, or none"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label "
         "isAccessibilityElement=\"maybe\"/></view></scene>",
         "isAccessibilityElement: expected true, false, YES or NO"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><button "
         "keyEquivalent=\"Hyper+5\"/></view></scene>",
         "Test.storyboard:2: keyEquivalent: 'Hyper+5' is not a key (for example 5, Backspace or Return)"},
        // A comment left open runs on to the end of the next, swallowing the scenes between.
        {"<!-- left open\n<scene identifier=\"A\" class=\"ResourceTestScreen\"><view/></scene>\n<!-- x -->",
         "Test.storyboard:2: a comment is not closed before the '--' on line 4"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view/></scene>\n<!-- never closed",
         "Test.storyboard:3: a comment is not closed"},
        {"<!-- a -- b -->", "Test.storyboard:2: a comment is not closed before the '--' on line 2"},
    };
    for (const Case& c : cases) {
        std::string error = storyboardError(c.body);
        // A body that parses gives an empty string, in which no expected piece is found, so input
        // accepted by mistake fails here too.
        EXPECT_NE(error.find(c.error), std::string::npos) << "for " << c.body << "\ngot: " << error;
    }
}

// A row height reads as any number in its range; one too small for a double, or below a point,
// is an error that names the line, never a crash.
// Only a regular file is read: a FIFO or a device that never ends in a file's place is refused at
// once (this test would hang otherwise, until CTest stops it).
// The lines of many offsets, asked in any order, are those of each on its own.
TEST(ResourceFile, LinesOfOffsetsInAnyOrder) {
    // The line breaks are at offsets 3, 4 and 11, so the lines start at offsets 0, 4, 5 and 12,
    // and the second line is empty.
    const std::string text = "<a>\n\n  <b/>\n<c/>";
    platform::TextLines lines(text);
    const std::pair<std::ptrdiff_t, int> asked[] = {{0, 1},  {4, 2},  {7, 3}, {13, 4}, {5, 3},
                                                    {-1, 0}, {99, 4}, {3, 1}, {11, 3}, {12, 4}};
    // One TextLines object answers the whole series, while lineAtOffset starts afresh from the
    // text for each question; both must agree with the table.
    for (auto [offset, line] : asked) {
        EXPECT_EQ(lines.lineAt(offset), line) << offset;
        EXPECT_EQ(platform::lineAtOffset(text, offset), line) << offset;
    }
}

// Puts things that cannot be read as a resource file in its place and expects a refusal that says
// why.
TEST(ResourceFile, OnlyRegularFilesWithinTheLimitAreRead) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("orvalo-resource-files-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Opening a FIFO for reading blocks until someone opens it for writing, and nobody does here,
    // so the parser has to look at the kind of file before it opens it in the plain way.
    mkfifo((dir / "Fifo.storyboard").c_str(), 0600);
    // Reading this one would go on without end. The expected message speaks of a device, so the
    // link is followed to what it points at.
    fs::create_symlink("/dev/zero", dir / "Zero.storyboard");
    // One byte over the limit, the smallest size that must be refused.
    std::ofstream(dir / "Large.storyboard") << std::string(kLargestResourceFile + 1, ' ');
    // The last entry, ".", names the temporary folder itself.
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"Fifo.storyboard", "a FIFO, not a regular file"},
        {"Zero.storyboard", "a device, not a regular file"},
        {"Large.storyboard", "larger than 16 MiB"},
        {"Missing.storyboard", "no such file"},
        {".", "a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        ResourceError error;
        EXPECT_FALSE(parseResourceFile(dir / c.name, ResourceKind::Storyboard, error)) << c.name;
        // The whole message is compared. It has a path and a reason but no line number, as the
        // fault lies in the file itself and not at a place in its text.
        EXPECT_EQ(error.text(), (dir / c.name).string() + ": " + c.error);
    }
    // Removes the link to the device, not the device: remove_all does not follow symbolic links.
    fs::remove_all(dir);
}

// Covers both ends of the range. 0.5 is below the least height of 1; 1e-310 is so small that a
// double holds it only with reduced precision; 1e-400 is too small and 1e400 too large for a
// double at all.
TEST(ResourceFile, RowHeightsReadAnyNumberInTheirRange) {
    const struct {
        const char* text;
        double height; // 0: refused
    } cases[] = {{"75", 75}, {"1.5", 1.5}, {"0.5", 0}, {"1e-310", 0}, {"1e-400", 0}, {"1e400", 0}};
    for (const auto& c : cases) {
        ResourceError error;
        auto file = parseResourceText(std::string("<storyboard name=\"Test\"><scene identifier=\"A\" "
                                                  "class=\"ResourceTestScreen\"><view><tableView><prototype "
                                                  "identifier=\"C\" rowHeight=\"") +
                                          c.text + "\"/></tableView></view></scene></storyboard>",
                                      "Test.storyboard", ResourceKind::Storyboard, error);
        if (c.height == 0) {
            EXPECT_FALSE(file) << c.text;
            // Only the place and the property are compared, since the rest of the message varies
            // with the value.
            EXPECT_NE(error.text().find("Test.storyboard:1: rowHeight: "), std::string::npos)
                << c.text << ": " << error.text();
            continue;
        }
        // Stops the test when the text was refused, as the next line reaches into the parsed file.
        ASSERT_TRUE(file) << c.text << ": " << error.text();
        // The table is the root view's first child and holds the one prototype. at() throws if
        // either is absent, where an index would read out of bounds.
        EXPECT_EQ(file->scene("A")->rootView->children.at(0).prototypes.at(0).rowHeight, c.height) << c.text;
    }
}

TEST(ResourceFile, TheRootNamesItsFileAndStandsAlone) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"<storyboard name=\"Other\"/>",
         "Test.storyboard:1: name 'Other' differs from the file's name 'Test'"},
        {"<storyboard/>", "Test.storyboard:1: <storyboard> needs name=\"…\""},
        {"<interface name=\"Test\"/>", "Test.storyboard:1: expected <storyboard>, found <interface>"},
        {"<storyboard name=\"Test\"/>\n<storyboard name=\"Test\"/>",
         "Test.storyboard:2: nothing may stand beside"},
        {"<storyboard name=\"Test\"/>\ntrailing words", "Test.storyboard:2: nothing may stand beside"},
        {"\xEF\xBB\xBF<storyboard name=\"Test\"/>", "Test.storyboard:1: starts with a byte-order mark"},
        {"", "Test.storyboard:1: no <storyboard> element"},
    };
    for (const Case& c : cases) {
        ResourceError error;
        EXPECT_FALSE(parseResourceText(c.text, "Test.storyboard", ResourceKind::Storyboard, error)) << c.text;
        EXPECT_NE(error.text().find(c.error), std::string::npos)
            << "for " << c.text << "\ngot: " << error.text();
    }
}

// Views may nest as deep as the limit, counting the root view, and no deeper.
TEST(ResourceFile, ViewsNestUpToTheLimit) {
    // Tries the deepest nesting that is allowed and the first that is not, so a limit off by one
    // in either direction is caught.
    for (int depth : {kMaximumViewNesting, kMaximumViewNesting + 1}) {
        std::string views;
        // Wraps from the inside out and starts a new line after each opening tag, which puts the
        // nth view from the outside on line n + 1 of the storyboard.
        for (int i = 0; i < depth; ++i)
            views = "<view>\n" + views + "</view>";
        std::string error =
            storyboardError("<scene identifier=\"A\" class=\"ResourceTestScreen\">" + views + "</scene>");
        if (depth <= kMaximumViewNesting)
            EXPECT_EQ(error, "");
        else
            EXPECT_EQ(error, "Test.storyboard:" + std::to_string(depth + 1) + ": views nest deeper than " +
                                 std::to_string(kMaximumViewNesting) + " levels");
    }
}

// Does for the scene manifest what the malformed storyboards do above, then parses a good one to
// show that the fragments are refused for their faults and not for the wrapping.
TEST(SceneManifest, MalformedManifestsNameTheLine) {
    struct Case {
        const char* configurations;
        const char* error;
    };
    const Case cases[] = {
        {"<configuration delegateClass=\"D\"/>", "SceneManifest.xml:2: <configuration> needs name=\"…\""},
        {"<configuration name=\"A\" colour=\"blue\"/>", "SceneManifest.xml:2: unknown attribute 'colour'"},
        {"<configuration name=\"A\"/>\n<configuration name=\"A\"/>",
         "SceneManifest.xml:3: configuration 'A' is defined twice"},
        {"<configuration name=\"A\" name=\"B\"/>", "SceneManifest.xml:2: attribute 'name' is given twice"},
        {"<window/>", "SceneManifest.xml:2: unknown element <window>"},
        {"words", "SceneManifest.xml:2: unexpected text inside <sceneManifest>"},
    };
    for (const Case& c : cases) {
        ResourceError error;
        std::string text = "<sceneManifest>\n" + std::string(c.configurations) + "\n</sceneManifest>\n";
        EXPECT_FALSE(parseSceneManifest(text, "SceneManifest.xml", error)) << c.configurations;
        EXPECT_NE(error.text().find(c.error), std::string::npos) << "got: " << error.text();
    }
    ResourceError error;
    auto manifest = parseSceneManifest(
        "<sceneManifest>\n<configuration name=\"A\" delegateClass=\"D\"/>\n</sceneManifest>",
        "SceneManifest.xml", error);
    ASSERT_TRUE(manifest) << error.text();
    // A configuration remembers the file and line it came from, so that a fault found later, after
    // parsing, can still name them.
    EXPECT_EQ(manifest->configurations.at(0).origin, "SceneManifest.xml:2");
}

// Follows a scene from text to a working screen: parse, build the views, connect them, then use
// them.
TEST(ResourceFile, WellFormedSceneWiresOutletsActionsAndProperties) {
    ResourceError error;
    auto file = parseResourceText(R"(<storyboard name="Test">
  <scene identifier="Screen" class="ResourceTestScreen">
    <view backgroundColor="#000000">
      <label outlet="lblTitle" text="Hello" frame="10 20 100 30" tag="7"/>
      <button title="Go" action="btnGoAction:" frame="10 60 100 44"/>
    </view>
  </scene>
</storyboard>)",
                                  "Test.storyboard", ResourceKind::Storyboard, error);
    ASSERT_TRUE(file) << error.text();
    auto screen = std::make_shared<ResourceTestScreen>();
    // The screen is the owner whose outlets and actions the markup names.
    ObjectBuilder builder(file, screen);
    // The root is kept in a variable because the screen's outlet is weak and does not hold the
    // label itself.
    auto root = std::dynamic_pointer_cast<UIView>(builder.build(*file->scene("Screen")->rootView));
    // Connecting comes after building, and the outlet and the action are looked at only after
    // both.
    builder.connect();
    ASSERT_TRUE(root);
    auto label = screen->lblTitle.lock();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(label->tag(), 7);
    EXPECT_EQ(label->frame(), CGRect(10, 20, 100, 30));
    EXPECT_EQ(label->outletName(), "lblTitle");
    EXPECT_EQ(label->origin(), "Test.storyboard:4");

    // The button is the second child in the markup, so it has index 1: views keep the order of
    // their elements.
    auto button = std::dynamic_pointer_cast<UIButton>(root->subviews().at(1));
    ASSERT_TRUE(button);
    // The markup names no event for the action, so this also shows that a button's action answers
    // to touchUpInside by default.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(screen->taps, 1);
}

} // namespace
