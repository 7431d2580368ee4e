// The inspector's selectors find the view they name and no other, on every screen the app can
// reach; its overlay shows above the app without becoming part of what touches and assistive
// tools meet.

#include "platform/automation/AccessibilityAudit.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/automation/ViewInspector.h"
#include "platform/automation/ViewQuery.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/accessibility_tree.h"

#include <gtest/gtest.h>
#include <set>

using namespace platform;

namespace {

// Appends `view` before its subviews, depth first, so the root itself is in the list too. `out` is
// never cleared: the caller passes an empty vector.
void collectTree(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& out) {
    out.push_back(view);
    for (auto& subview : view->subviews())
        collectTree(subview, out);
}

// A selector, written as a flow writes it, read back as a flow reads it.
std::vector<std::shared_ptr<UIView>> found(const std::shared_ptr<UIView>& root,
                                           const ViewSelector& selector) {
    // Going through YAML text rather than handing the selector straight to `findViews` puts the
    // writer and the parser under test as well: a value lost or misquoted in writing shows up as a
    // wrong match.
    std::string error;
    auto read = parseSelector(YAML::Load(writtenSelector(selector)), {}, error);
    // `EXPECT`, since gtest's `ASSERT` macros need a function that returns void. The test carries
    // on after a failed parse, so the return below must not dereference an empty result.
    EXPECT_TRUE(read) << writtenSelector(selector) << ": " << error;
    return read ? findViews(root, *read) : std::vector<std::shared_ptr<UIView>>{};
}

TEST(ShortestSelector, FindsEveryViewOnEveryReachableScreenAndNoOther) {
    std::set<std::string> screens;
    long views = 0, indexed = 0;
    // The callback may meet the same screen in several states, so class names go into a set while
    // views are counted anew on each visit.
    walkReachableStates("AppDelegate", [&](UIWindow& window) {
        auto top = window.topViewController();
        auto root = top->view();
        screens.insert(top->className());
        std::vector<std::shared_ptr<UIView>> tree;
        collectTree(root, tree);
        for (const auto& view : tree) {
            auto selector = shortestSelector(root, *view);
            // A failed `ASSERT` returns from this lambda only, leaving out the rest of this
            // state's views; the walk is not told of it.
            ASSERT_TRUE(selector) << top->className() << ": " << describeView(*view);
            auto matches = found(root, *selector);
            // The count has to be settled first: `front()` on an empty vector is undefined.
            ASSERT_EQ(matches.size(), 1u) << top->className() << ": " << writtenSelector(*selector);
            EXPECT_EQ(matches.front(), view) << top->className() << ": " << writtenSelector(*selector);
            ++views;
            indexed += selector->index.has_value();
        }
    });
    // These totals keep the test from passing on a walk that reached little, where the loop would
    // have had almost nothing to check. A new reachable screen class changes the 15.
    EXPECT_EQ(screens.size(), 15u);
    EXPECT_GT(views, 1000);
    EXPECT_LT(indexed, views) << "an index only where nothing else singles a view out";
}

// Puts a hand-built screen into the launched app's window. Its views are made to be confused: two
// labels read "Balance" and two buttons read "Add", so each needs a different way of being told
// apart.
class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        host.launch("AppDelegate");
        screen = std::make_shared<UIViewController>();
        root = screen->view();
        root->setFrame(CGRect(0, 0, 390, 844));
        // Views are added in call order, which decides both which is in front and which match an
        // index counts first. An empty outlet or a tag of 0 stands for having none: no expected
        // selector uses either.
        auto add = [&](std::shared_ptr<UIView> view, const std::string& outlet, long tag) {
            view->setOutletName(outlet);
            view->setTag(tag);
            root->addSubview(view);
            return view;
        };
        title = std::static_pointer_cast<UILabel>(
            add(UIView::create<UILabel>(CGRect(20, 100, 300, 40)), "lblTitle", 0));
        title->setText("Balance");
        note =
            std::static_pointer_cast<UILabel>(add(UIView::create<UILabel>(CGRect(20, 150, 300, 40)), "", 0));
        note->setText("Balance");
        for (int i = 0; i < 3; ++i) {
            // Left edges come to 20, 140 and 260, so the last button covers x 260 to 360 and y 300
            // to 344. The points and pixels in the tests below rely on these numbers.
            auto button = UIView::create<UIButton>(CGRect(20 + 120.0 * i, 300, 100, 44));
            button->setTitle(i == 2 ? "Keep" : "Add", UIControlStateNormal);
            button->addTarget(screen, "btnAddAction:", UIControlEventTouchUpInside);
            buttons.push_back(add(button, "", i == 1 ? 7 : 0));
        }
        host.window()->setRootViewController(screen);
        host.settle();
    }
    // Declared first, so destroyed last: the fixture's own references to the screen and its views
    // are dropped while the host still exists.
    HeadlessHost host;
    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<UIView> root;
    std::shared_ptr<UILabel> title, note;
    std::vector<std::shared_ptr<UIView>> buttons;
};

TEST_F(Screen, TheShortestSelectorHasTheFewestKeysThenTheFewestLetters) {
    // The strings are compared exactly, so key order, quoting and spacing count too. `buttons[1]`
    // shares "Add" with `buttons[0]`, but its tag alone is enough; `buttons[0]` has no such key
    // and falls back on index 0, as indexes count from zero.
    const struct {
        std::shared_ptr<UIView> view;
        const char* selector;
        // The step's verb follows the kind of view: labels are asserted visible, buttons are
        // tapped.
        const char* step;
    } cases[] = {
        // Its text is another label's too: its outlet.
        {title, R"({id: "lblTitle"})", R"(- assertVisible: {id: "lblTitle"})"},
        // Nothing of its own but what the other shows too: the second match of the shortest.
        {note, R"({text: "Balance", index: 1})", R"(- assertVisible: {text: "Balance", index: 1})"},
        {buttons[0], R"({text: "Add", index: 0})", R"(- tapOn: {text: "Add", index: 0})"},
        {buttons[1], "{tag: 7}", "- tapOn: {tag: 7}"},
        // Its title shows "Keep" too: the button's class tells them apart.
        {buttons[2], R"({text: "Keep", class: "UIButton"})", R"(- tapOn: {text: "Keep", class: "UIButton"})"},
    };
    for (const auto& c : cases) {
        auto selector = shortestSelector(root, *c.view);
        ASSERT_TRUE(selector) << c.selector;
        EXPECT_EQ(writtenSelector(*selector), c.selector);
        EXPECT_EQ(stepNaming(*host.window(), root, *c.view), c.step);
    }
    EXPECT_FALSE(shortestSelector(root, *host.window())) << "the window is not on the screen";
}

TEST_F(Screen, ThePointerShowsTheFrontmostViewAndAControlForWhatItHolds) {
    auto cover = UIView::create(CGRect(0, 90, 390, 20));
    root->addSubview(cover);
    // `cover` ends at y 110, so at y 120 only the title lies over the root.
    EXPECT_EQ(viewAt(root, {30, 120}), title);
    EXPECT_EQ(viewAt(root, {30, 95}), cover) << "the later sibling is in front";
    // The middle of the first button, 20 + 50 across and 300 + 22 down, where its title is drawn.
    EXPECT_EQ(viewAt(root, {70, 322}), buttons[0]) << "its title is the button's";
    EXPECT_EQ(viewAt(root, {10, 600}), root);
    // Past the root's width of 390, so not even the root is an answer.
    EXPECT_EQ(viewAt(root, {400, 600}), nullptr);
    title->setHidden(true);
    EXPECT_EQ(viewAt(root, {30, 120}), root) << "a hidden view shows nothing";
}

// The overlay is layers above the window's; a Ctrl+press copies the step, and F12 hides it all.
TEST_F(Screen, TheOverlayOutlinesWhatThePointerShowsWithoutTakingTouchesOrBeingRead) {
    ViewInspector inspector;
    UIWindow& window = *host.window();
    // Counted before the overlay is attached, to be compared with the count once it is showing.
    std::size_t elements = accessibleElements(window).size();
    window.layer().addSublayer(inspector.overlay());
    inspector.pointerMoved(window, {270, 322}, 0);
    EXPECT_FALSE(inspector.overlay()->isHidden());
    auto picture = host.render(1);
    // The outline's top edge, 2 points wide, over the button's frame at (260, 300).
    EXPECT_GT(picture->pixel(300, 300).red, 0.9);
    // Red alone would not prove the outline, as a white pixel has full red too; low green rules
    // that out.
    EXPECT_LT(picture->pixel(300, 300).green, 0.3);
    EXPECT_EQ(window.hitTest({300, 301}, nullptr), buttons[2]) << "touches go through the overlay";
    EXPECT_EQ(accessibleElements(window).size(), elements) << "assistive tools do not meet it";
    EXPECT_EQ(ViewInspector::describe(*buttons[2]), R"(UIButton "Keep" tag 0 (260, 300, 100 × 44))");

    EXPECT_FALSE(inspector.pointerWillPress(window, {270, 322}, 0, 0)) << "a plain press is the app's";
    // Same point as the plain press, so the modifier alone makes the difference. True means the
    // inspector has kept the event from the app.
    EXPECT_TRUE(inspector.pointerWillPress(window, {270, 322}, UIKeyModifierControl, 0));
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), R"(- tapOn: {text: "Keep", class: "UIButton"})");
    EXPECT_TRUE(inspector.keyWillBePressed(window, {UIKeyCode::F12}, 0));
    EXPECT_TRUE(inspector.overlay()->isHidden());
    // Even with Control held over the title, the press is left to the app while the overlay is
    // hidden.
    EXPECT_FALSE(inspector.pointerWillPress(window, {30, 120}, UIKeyModifierControl, 0))
        << "hidden, it takes none";
    // Another function key is neither taken nor brings the overlay back; the second F12 does.
    EXPECT_FALSE(inspector.keyWillBePressed(window, {UIKeyCode::F11}, 0));
    EXPECT_TRUE(inspector.keyWillBePressed(window, {UIKeyCode::F12}, 0));
    EXPECT_FALSE(inspector.overlay()->isHidden());
    // The window belongs to the host and outlives `inspector`, a local, so the layer is detached
    // before the inspector goes.
    inspector.overlay()->removeFromSuperlayer();
}

} // namespace
