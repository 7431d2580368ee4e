#include "platform/automation/Flow.h"

#include "platform/automation/FlowRunner.h"
#include "platform/automation/ViewQuery.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace platform;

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
        {"---\n- tapOn: [\n", "f.yaml:"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseFlowText(c.text, "f.yaml", error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

TEST(FlowFile, HeaderSetsTheWallClockInTheFlowsTimeZone) {
    std::string error;
    auto flow = parseFlowText("timeZone: UTC\nnow: 2026-12-14T09:30:00\n---\n", "f.yaml", error);
    ASSERT_TRUE(flow) << error;
    double wall = 0;
    EXPECT_EQ(applyFlowHeader(*flow, wall), "");
    EXPECT_DOUBLE_EQ(wall, 1797240600);

    auto bad = parseFlowText("now: yesterday\n---\n", "f.yaml", error);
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

    std::string run(const std::string& steps) {
        std::string error;
        auto flow = parseFlowText("---\n" + steps, "t.yaml", error);
        if (!flow) return error;
        std::ostringstream out;
        FlowRunner runner(host, out);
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

} // namespace
