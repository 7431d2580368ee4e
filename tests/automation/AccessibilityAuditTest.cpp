/*
 * Checks the accessibility audit at three levels: the contrast arithmetic, the findings for small
 * screens built in memory, and the command that walks the whole app. The screen tests add labels
 * and buttons to a black view in a visible window, then run auditScreen on that window. Findings
 * that match a known exception are still returned but marked, and the fixture's helper filters
 * them out. The exception list outlives a single test, so the fixture puts it back afterwards.
 */
#include "platform/automation/AccessibilityAudit.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

using namespace platform;

TEST(AccessibilityAudit, ContrastRatiosFollowTheUsualFormula) {
    struct Case {
        UIColor a, b;
        double ratio;
    };
    // The ratio is the lighter luminance plus 0.05 over the darker plus 0.05: white on black is
    // 1.05 / 0.05 = 21, and equal colours give 1. The green has a luminance of about 0.332, hence
    // 1.05 / 0.382 = 2.75 against white and 0.382 / 0.05 = 7.64 against black.
    const Case cases[] = {
        {UIColor::whiteColor(), UIColor::blackColor(), 21},
        {UIColor::white(0.5), UIColor::white(0.5), 1},
        {UIColor::whiteColor(), UIColor(14 / 255.0, 180 / 255.0, 72 / 255.0), 2.75},
        {UIColor::blackColor(), UIColor(14 / 255.0, 180 / 255.0, 72 / 255.0), 7.64},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(contrastRatio(c.a.red, c.a.green, c.a.blue, c.b.red, c.b.green, c.b.blue), c.ratio, 0.01);
}

// Holds one window with one plain screen, black so that the contrast of a grey label depends on
// its text colour alone.
class Audit : public ::testing::Test {
protected:
    void SetUp() override {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        screen->view()->setBackgroundColor(UIColor::blackColor());
    }
    // Restores the list copied when the fixture was constructed; otherwise exceptions set by one
    // test would carry over into later ones in the same process.
    void TearDown() override { setKnownAccessibilityExceptions(m_appExceptions); }

    // The frame is in the coordinates of the parent, which is the screen's view unless another is
    // given.
    template <typename View> std::shared_ptr<View> add(CGRect frame, std::shared_ptr<UIView> in = nullptr) {
        auto view = UIView::create<View>(frame);
        (in ? in : screen->view())->addSubview(view);
        return view;
    }
    std::shared_ptr<UILabel> label(const std::string& text, UIColor colour, CGFloat size = 15) {
        // Labels stack downwards at y = 20, 60, 100 and so on; at 30 points high they leave a gap
        // of 10 and do not overlap.
        auto made = add<UILabel>({20, 20 + 40.0 * m_labels++, 300, 30});
        made->setText(text);
        made->setTextColor(colour);
        made->setFont(UIFont::systemFontOfSize(size));
        return made;
    }
    // The findings by check, unknown ones only, with what each says.
    std::multimap<std::string, std::string> findings() {
        // A multimap, since one check can report several views, as the two faint labels do for
        // contrast.
        std::multimap<std::string, std::string> found;
        for (auto& finding : auditScreen(*window))
            if (!finding.known) found.emplace(finding.check, finding.what);
        return found;
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    int m_labels = 0;
    std::vector<KnownAccessibilityException> m_appExceptions = knownAccessibilityExceptions();
};

TEST_F(Audit, AWellMadeScreenPasses) {
    auto ok = add<UIButton>({20, 400, 200, 50});
    ok->setTitle("Done", UIControlStateNormal);
    label("Readable", UIColor::white(0.6));
    // Grey 0.38 on black is about 3.4 to 1, enough for text of 20 points.
    label("Large enough at 3:1", UIColor::white(0.38), 20);
    EXPECT_TRUE(findings().empty());
}

TEST_F(Audit, FindsEachKindOfFault) {
    // At 44 points square it must raise only the name finding; the single target finding belongs
    // to the 30-point button.
    add<UIButton>({20, 400, 44, 44}); // an image button with no name
    auto small = add<UIButton>({100, 400, 30, 30});
    small->setTitle("Tiny", UIControlStateNormal);
    label("Faint", UIColor::white(0.3));
    label("Faint even when large", UIColor::white(0.25), 20);
    // A control inside a view that is one element: the Tab key cannot reach it.
    auto group = add<UIView>({20, 500, 300, 60});
    group->setIsAccessibilityElement(true);
    group->setAccessibilityLabel("Group");
    // Titled and large enough, so the only fault left to find is that focus cannot reach it.
    add<UIButton>({0, 0, 100, 50}, group)->setTitle("Hidden inside", UIControlStateNormal);

    auto found = findings();
    EXPECT_EQ(found.count("name"), 1u);
    EXPECT_EQ(found.count("target"), 1u);
    EXPECT_EQ(found.count("contrast"), 2u);
    EXPECT_EQ(found.count("focus"), 1u);
    EXPECT_NE(found.find("target")->second.find("\"Tiny\" (button) is 30 × 30 points"), std::string::npos);
    EXPECT_NE(found.find("focus")->second.find("\"Hidden inside\""), std::string::npos);
}

TEST_F(Audit, KnownExceptionsAreReportedAsKnown) {
    auto faint = label("Faint on purpose", UIColor::white(0.3));
    faint->setOutletName("lblFaint");
    // An entry names the check, the view's class, its outlet name and the reason. The outlet name
    // set above is what ties this entry to the label.
    setKnownAccessibilityExceptions({{"contrast", "UILabel", "lblFaint", "the design says so"}});
    auto all = auditScreen(*window);
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(all[0].known);
    EXPECT_EQ(all[0].known->reason, "the design says so");
    EXPECT_NE(describeFindings(all).find("(known: the design says so)"), std::string::npos);
    EXPECT_TRUE(findings().empty());
}

TEST(AuditCommand, AWalkCutShortFailsWithOneLineSayingSo) {
    std::ostringstream out, err;
    // The last argument caps the walk at 3 launches. The status is 1 even with 0 findings, because
    // an unfinished walk proves nothing about the states it missed.
    EXPECT_EQ(runAccessibilityAudit("AppDelegate", out, err, 3), 1);
    EXPECT_EQ(err.str(),
              "audit: incomplete: the walk stopped at its 3 launches with states it never reached\n");
    EXPECT_NE(out.str().find(", 3 launches: 0 findings"), std::string::npos) << out.str();
}

} // namespace
