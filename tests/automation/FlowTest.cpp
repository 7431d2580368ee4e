#include "platform/automation/Flow.h"

#include "app/AppDelegate.h"
#include "platform/automation/FlowRecorder.h"
#include "platform/automation/FlowRunner.h"
#include "platform/automation/FlowSteps.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/automation/JUnitReport.h"
#include "platform/automation/ViewQuery.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace platform;

namespace {
AppDelegate& app() {
    return AppDelegate::shared();
}
} // namespace

namespace {

class FlowTestScreen : public UIViewController {
    ORVALO_CLASS(FlowTestScreen)
public:
    int taps = 0;
    void btnCountAction(const std::shared_ptr<NSObject>&) { ++taps; }
};

} // namespace

ORVALO_REGISTER_CLASS(FlowTestScreen, UIViewController) {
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

    auto bare = parseFlowText("- tapBackground: {}\n", "g.yaml", error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(bare->steps.size(), 1u);
    EXPECT_FALSE(bare->locale);
}

TEST(FlowFile, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"---\n- wait: 1\n- spin: 2\n", "f.yaml:3: spin: unknown step"},
        {"colour: red\n---\n- wait: 1\n", "f.yaml:1: unknown header key 'colour'"},
        {"---\n- {wait: 1, dump: {}}\n", "f.yaml:2: each step is one 'name: argument' entry"},
        {"---\nwait: 1\n", "f.yaml:2: the steps must be a list"},
        // Marks past the end of the text are the last line's.
        {"---\n- tapOn: [\n", "f.yaml:2: malformed YAML"},
        {"---\n- wait: 1\n- inputText: \"abc\n", "f.yaml:3: a quoted text is not closed"},
        {"- inputText: 'abc\n", "f.yaml:1: a quoted text is not closed"},
        {"- tapOn: {text: \"abc}\n", "f.yaml:1: a quoted text is not closed"},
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
    const Case cases[] = {
        {"- tapOn: {}", "tapOn: the selector names nothing to match"},
        {"- tapOn: [1, 2]", "tapOn: expected a selector"},
        {"- tapOn: {colour: red}", "tapOn: unknown selector key 'colour'"},
        {"- tapOn: {tag: x}", "tapOn: tag and index must be whole numbers"},
        {"- tapOn: {id: \"\"}", "tapOn: selector key 'id' is empty: it names no outlet, action or class"},
        {"- assertVisible: {class: \"\", tag: 1}", "assertVisible: selector key 'class' is empty"},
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
        {"- {[tapOn]: x}", "a key must be a plain word, not a list or a map"},
        {"- [tapOn, x]", "each step is one 'name: argument' entry"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseFlowText(std::string("---\n- wait: 0\n") + c.step + "\n", "f.yaml", error))
            << c.step;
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
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseFlowText(c.text, "f.yaml", error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n got: " << error;
    }
    std::string error;
    auto flow = parseFlowText("seed: 18446744073709551615\n---\n- wait: 0\n", "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    EXPECT_EQ(flow->seed, 18446744073709551615u);
}

TEST(FlowFile, UnknownLocalesAndTimeZonesNameTheirLine) {
    std::string error;
    auto flow = parseFlowText("now: 2026-12-14\nlocale: xx_QQ\n---\n- wait: 0\n", "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    double wall = 0;
    EXPECT_EQ(applyFlowHeader(*flow, wall).rfind("f.yaml:2: locale: 'xx_QQ' is not a locale", 0), 0u);
}

// Sub-flows and repeats are read with their flow, from files beside it.
class FlowFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("orvalo-flows-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "parts");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    std::filesystem::path dir;
};

TEST_F(FlowFiles, SubFlowsAreReadRelativeToTheirCaller) {
    write("parts/open.yaml", "- wait: 1\n- repeat: {times: 3, commands: [dump]}\n");
    auto main = write(
        "main.yaml",
        "---\n- runFlow: parts/open.yaml\n- repeat: {times: 2, commands: [{runFlow: parts/open.yaml}]}\n");
    std::string error;
    auto flow = parseFlow(main, error);
    ASSERT_TRUE(flow) << error;
    ASSERT_EQ(flow->steps.size(), 2u);
    ASSERT_EQ(flow->steps[0].steps.size(), 2u);
    EXPECT_EQ(flow->steps[0].steps[1].file, dir / "parts/open.yaml");
    EXPECT_EQ(flow->steps[0].steps[1].line, 2);
    EXPECT_EQ(flow->steps[0].steps[1].steps.size(), 1u);
    EXPECT_EQ(flow->steps[1].steps[0].steps.size(), 2u);
}

TEST_F(FlowFiles, MissingRecursiveAndRunawaySubFlowsAreErrors) {
    write("self.yaml", "- wait: 0\n- runFlow: self.yaml\n");
    write("a.yaml", "- runFlow: b.yaml\n");
    write("b.yaml", "- wait: 0\n- runFlow: a.yaml\n");
    write("header.yaml", "locale: en_US\n---\n- wait: 0\n");
    write("empty.yaml", "# nothing\n");
    write("bad.yaml", "- wait: 0\n- wait: soon\n");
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
        EXPECT_EQ(error.find((dir / "").string()), 0u) << "errors name the file with its path: " << error;
    }

    std::string nested = "- dump\n";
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
    for (const StepDefinition& step : flowSteps()) {
        std::string row = std::string("| `") + step.name + "` |";
        auto at = reference.str().find(row);
        EXPECT_NE(at, std::string::npos) << step.name;
        EXPECT_EQ(reference.str().find(row, at + 1), std::string::npos) << step.name;
        EXPECT_EQ(findFlowStep(step.name), &step);
    }
}

TEST(FlowFile, HeaderSetsTheWallClockInTheFlowsTimeZone) {
    std::string error;
    auto flow = parseFlowText("timeZone: UTC\nnow: 2026-12-14T09:30:00\n---\n- wait: 0\n", "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    double wall = 0;
    EXPECT_EQ(applyFlowHeader(*flow, wall), "");
    EXPECT_DOUBLE_EQ(wall, 1797240600);

    auto bad = parseFlowText("now: yesterday\n---\n- wait: 0\n", "f.yaml", error);
    ASSERT_TRUE(bad);
    EXPECT_NE(applyFlowHeader(*bad, wall).find("f.yaml:1: now: 'yesterday' is not an ISO date-time"),
              std::string::npos);
}

// The app, with its window's root replaced by a screen built in code.
class FlowSteps : public ::testing::Test {
protected:
    void SetUp() override {
        host.launch("AppDelegate");
        screen = std::make_shared<FlowTestScreen>();
        auto root = screen->view();
        root->setFrame(CGRect(0, 0, 390, 844));
        title = UIView::create<UILabel>(CGRect(20, 100, 200, 40));
        title->setText("Balance");
        title->setOutletName("lblTitle");
        root->addSubview(title);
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
        FlowRunner runner(host, out, options);
        dumped = "";
        std::string result = runner.run(*flow);
        dumped = out.str();
        return result;
    }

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
    EXPECT_EQ(screen->taps, 3);
    EXPECT_EQ(run("- assertVisible: {class: UIButton, index: 1}\n"), "");
    EXPECT_NE(run("- assertVisible: {class: UIButton, index: 2}\n"), "");
}

TEST_F(FlowSteps, TapsFailOnHiddenOffScreenAndCoveredViews) {
    buttons[0]->setHidden(true);
    EXPECT_EQ(run("- tapOn: {id: btnCountAction, index: 0}\n"),
              "t.yaml:2: tapOn: UIButton \"Add\" is hidden");
    buttons[0]->setHidden(false);

    buttons[1]->setFrame(CGRect(500, 200, 100, 44));
    EXPECT_EQ(run("- tapOn: {id: btnCountAction, index: 1}\n"),
              "t.yaml:2: tapOn: UIButton \"Add\" is off screen");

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
    title->setHidden(true);
    EXPECT_EQ(run("- assertNotVisible: {id: lblTitle}\n"), "");
    EXPECT_NE(run("- wait: -1\n"), "");
    EXPECT_NE(run("- eraseText: 2\n").find("no text field is focused"), std::string::npos);
}

TEST_F(FlowSteps, BackgroundTapsHitTheRootView) {
    struct Recorder : UIView {
        int touches = 0;
        void touchesBegan(const UITouchSet&, const UIEvent*) override { ++touches; }
    };
    EXPECT_EQ(run("- tapBackground: {}\n"), "");
}

TEST_F(FlowSteps, DumpListsTheTreeAsJsonLines) {
    EXPECT_EQ(run("- dump: {}\n"), "");
    EXPECT_NE(
        dumped.find(
            R"({"screen":"FlowTestScreen","view":"UILabel","outlet":"lblTitle","tag":0,"text":"Balance","hidden":false,"frame":[20,100,200,40]})"),
        std::string::npos)
        << dumped;
    EXPECT_NE(dumped.find(R"("actions":["btnCountAction:"])"), std::string::npos) << dumped;
}

TEST_F(FlowSteps, TypingSendsEachCharacterWholeThroughTheDelegate) {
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
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", acute = "e\xCC\x81";

    EXPECT_EQ(run("- tapOn: {id: tfTO}\n- inputText: \"a" + flag + acute + "\"\n- eraseText: 2\n"), "");
    EXPECT_EQ(recorder->replacements, (std::vector<std::string>{"a", flag, acute, "", ""}));
    EXPECT_EQ(field->text(), "a");
}

TEST_F(FlowSteps, RepeatRunsItsCommandsAndFailuresNameTheInnerStep) {
    EXPECT_EQ(run("- repeat: {times: 3, commands: [{tapOn: Add}, {wait: 0.1}]}\n"), "");
    EXPECT_EQ(screen->taps, 3);
    EXPECT_EQ(run("- repeat: {times: 0, commands: [{tapOn: Add}]}\n"), "");
    EXPECT_EQ(screen->taps, 3);
    EXPECT_EQ(
        run("- repeat:\n    times: 2\n    commands:\n      - tapOn: Add\n      - assertScreen: HomeVC\n"),
        "t.yaml:6: assertScreen: expected HomeVC, found FlowTestScreen");
    EXPECT_EQ(screen->taps, 4) << "the first failure stops the repeat";
}

TEST_F(FlowSteps, LongPressesAndDragsGoThroughTheTouchPath) {
    EXPECT_EQ(run("- longPressOn: {id: btnCountAction, duration: 0.5}\n"), "");
    EXPECT_EQ(screen->taps, 1) << "a button takes a long press as a press";
    double before = host.clock().now();
    EXPECT_EQ(run("- longPressOn: Add\n"), "");
    EXPECT_DOUBLE_EQ(host.clock().now() - before, 1.0);
    EXPECT_EQ(screen->taps, 2);
    // A drag that leaves the button is no press.
    EXPECT_EQ(run("- swipe: {text: Add, index: 0, direction: down, distance: 150}\n"), "");
    EXPECT_EQ(screen->taps, 2);
}

TEST_F(FlowSteps, ScreenshotChecksCompareWithAReferenceAndShowTheDifference) {
    auto dir = std::filesystem::temp_directory_path() / ("orvalo-shots-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "t.yaml";
    EXPECT_NE(run("- assertScreenshot: ref/window.png\n", {}, file).find("cannot read the reference"),
              std::string::npos);
    FlowRunOptions update;
    update.updateReferences = true;
    EXPECT_EQ(run("- assertScreenshot: {path: ref/window.png, scale: 2}\n", update, file), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "ref/window.png")) << "written beside the flow's file";
    EXPECT_EQ(run("- assertScreenshot: {path: ref/window.png, scale: 2}\n", {}, file), "");

    EXPECT_NE(run("- assertScreenshot: ref/window.png\n", {}, file)
                  .find("pixels, the window at scale 1.0 is 390 × 844"),
              std::string::npos);
    title->setText("Balance!");
    std::string failure = run("- assertScreenshot: {path: ref/window.png, scale: 2}\n", {}, file);
    EXPECT_NE(failure.find("pixels ("), std::string::npos) << failure;
    EXPECT_NE(failure.find("differ from " + (dir / "ref/window.png").string() + " (tolerance 0.0)"),
              std::string::npos)
        << failure;
    EXPECT_TRUE(std::filesystem::exists(dir / "ref/window.actual.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "ref/window.diff.png"));
    EXPECT_EQ(run("- assertScreenshot: {path: ref/window.png, scale: 2, tolerance: 0.01}\n", {}, file), "")
        << "a few changed glyphs are well under 1 % of the window";

    FlowRunOptions output;
    output.outputDirectory = dir / "out";
    EXPECT_NE(run("- assertScreenshot: {path: ref/window.png, scale: 2}\n- screenshot: shots/a.png\n", output,
                  file),
              "");
    EXPECT_TRUE(std::filesystem::exists(dir / "out/t/window.diff.png")) << "pictures go to the flow's folder";
    EXPECT_EQ(run("- screenshot: shots/a.png\n", output, file), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "out/t/shots/a.png"));
    std::filesystem::remove_all(dir);
}

// In an output folder a flow writes only inside its own folder there, and never through a link.
TEST_F(FlowSteps, PicturesStayInTheFlowsOutputFolder) {
    namespace fs = std::filesystem;
    auto dir = fs::temp_directory_path() / ("orvalo-escape-" + std::to_string(getpid()));
    fs::create_directories(dir / "out/t");
    std::ofstream(dir / "victim.png") << "untouched";
    fs::create_symlink(dir / "victim.png", dir / "out/t/planted.png");
    fs::create_symlink(dir, dir / "out/t/away");
    auto file = dir / "t.yaml";
    FlowRunOptions output;
    output.outputDirectory = dir / "out";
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
    EXPECT_FALSE(fs::exists(dir / "escaped.png"));
    EXPECT_FALSE(fs::exists(dir / "out/escaped.png"));
    std::ifstream victim(dir / "victim.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "untouched");

    // Nor through a link planted where a failed check's picture goes.
    fs::create_symlink(dir / "victim.png", dir / "out/t/window.actual.png");
    FlowRunOptions update;
    update.updateReferences = true;
    EXPECT_EQ(run("- assertScreenshot: window.png\n", update, file), "");
    title->setText("Changed");
    std::string failure = run("- assertScreenshot: window.png\n", output, file);
    EXPECT_NE(failure.find("leaves the output folder through the link"), std::string::npos) << failure;
    std::ifstream still(dir / "victim.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(still), {}), "untouched");
    fs::remove_all(dir);
}

TEST(JUnitReport, EscapesWhatXMLCannotHold) {
    EXPECT_EQ(xmlEscaped("a<b>&\"c\"\n"), "a&lt;b&gt;&amp;&quot;c&quot;&#10;");
    EXPECT_EQ(xmlEscaped(std::string("bell\x07 bad\xFF end")), "bell\xEF\xBF\xBD bad\xEF\xBF\xBD end");
    EXPECT_EQ(xmlEscaped("é 😀"), "é 😀");
}

TEST(JUnitReport, OneCasePerFlowWithTheFailureLine) {
    std::ostringstream xml;
    writeJUnitReport(
        xml, {{"flows/a.yaml", FlowResult::Outcome::Passed, "", 0.25, {}},
              {"flows/b.yaml", FlowResult::Outcome::Failed, "flows/b.yaml:4: tapOn: no view", 1.5, {}},
              {"flows/c.yaml", FlowResult::Outcome::Crashed, "the app crashed (signal 11)", 0.1, {}}});
    std::string text = xml.str();
    EXPECT_NE(text.find(R"(<testsuites name="orvalo flows" tests="3" failures="1" errors="1" time="1.850">)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<testcase name="a" classname="flows.a" file="flows/a.yaml" time="0.250"/>)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<failure message="flows/b.yaml:4: tapOn: no view" type="FlowFailure">)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"x(<error message="the app crashed (signal 11)" type="AppStopped">)x"),
              std::string::npos)
        << text;
}

// The recorder names what a tap lands on as the flow steps do, as the app stands.
class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        host.launch("AppDelegate");
        host.settle();
    }
    CGPoint centreOf(const std::string& selectorText) {
        std::string error;
        auto selector = parseSelector(YAML::Load(selectorText), {}, error);
        auto views = findViews(host.window()->topViewController()->view(), *selector);
        EXPECT_FALSE(views.empty()) << selectorText;
        return frameInWindow(*views.front()).center();
    }
    HeadlessHost host;
};

TEST_F(Recording, TapsAreNamedByOutletActionTagThenTextWithAnIndexOnlyWhenNeeded) {
    UIWindow& window = *host.window();
    EXPECT_EQ(FlowRecorder::tapStep(window, centreOf("{id: btnNumberActionWithSender, tag: 5}")),
              "tapOn: {id: \"btnNumberActionWithSender:\", tag: 5}");
    EXPECT_EQ(FlowRecorder::tapStep(window, centreOf("{id: btnPayAction}")), "tapOn: {id: \"btnPayAction\"}");
    // Labels take no touches: a tap on one is a tap on what lies beneath, here the screen itself.
    EXPECT_EQ(FlowRecorder::tapStep(window, centreOf("{id: lblAmount}")), "tapBackground: {}");
    EXPECT_EQ(FlowRecorder::tapStep(window, {39, 785}), "selectTab: 0");
    EXPECT_EQ(FlowRecorder::tapStep(window, {351, 785}), "selectTab: 4");

    app().tabBarController->setSelectedIndex(0);
    host.settle();
    // A row's label says what it is, its outlet does not (every row has one).
    EXPECT_EQ(FlowRecorder::tapStep(window, centreOf("{text: Direct Deposit}")),
              "tapOn: {text: \"Direct Deposit\"}");
    host.tap(centreOf("{id: btnARAction}"));
    host.advance(1);
    EXPECT_EQ(FlowRecorder::tapStep(window, centreOf("{id: btnCopyA}")), "tapOn: {id: \"btnCopyA\"}");
    EXPECT_EQ(FlowRecorder::tapStep(window, {195, 100}), "tapBackground: {}");
}

TEST_F(Recording, TheFileIsAFlowAfterEveryStepAndReplaysWhatWasDone) {
    auto path =
        std::filesystem::temp_directory_path() / ("orvalo-recorded-" + std::to_string(getpid()) + ".yaml");
    std::string error;
    auto recorder = FlowRecorder::create(path, 1'797'249'600, error);
    ASSERT_TRUE(recorder) << error;
    UIWindow& window = *host.window();
    auto tap = [&](CGPoint point) {
        double now = host.clock().now();
        recorder->touchWillBegin(window, point, now);
        recorder->touchWillEnd(window, point, now + 0.1, false);
        host.tap(point);
        host.advance(0.6);
    };
    tap(centreOf("{id: btnNumberActionWithSender, tag: 7}"));
    // Were the app to stop here, what is written is a flow already.
    EXPECT_TRUE(parseFlow(path, error)) << error;
    tap(centreOf("{id: btnNumberActionWithSender, tag: 10}"));
    tap(centreOf("{id: btnNumberActionWithSender, tag: 5}"));
    recorder->windowWillClose(window, host.clock().now());
    recorder.reset();

    auto flow = parseFlow(path, error);
    ASSERT_TRUE(flow) << error;
    HeadlessHost replay;
    replay.launch("AppDelegate");
    std::ostringstream out;
    EXPECT_EQ(FlowRunner(replay, out).run(*flow), "");
    std::ifstream written(path);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("- assertText: {id: \"lblAmount\", text: \"$7.5\"}"), std::string::npos) << text;
    EXPECT_NE(text.find("now: \"2026-12-14T"), std::string::npos) << text;
    std::filesystem::remove(path);
}

} // namespace
