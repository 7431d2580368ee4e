/*
 * Checks how a view resizes its children by their autoresizing masks, and how often it lays itself
 * out. On each axis the change in the parent's size goes to the flexible parts, which are the
 * leading margin, the size and the trailing margin, in proportion to their current lengths. The
 * change is applied when the parent's size changes through setFrame or setBounds, not when it only
 * moves. Layout is lazy: resizing marks the view, and layoutIfNeeded does the pending work once.
 */
#include "platform/ui/UIView.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Shares such as 100 × 10 / 70 are not exact in binary, so the frames are compared within a tiny
// tolerance.
void expectNear(const CGRect& actual, const CGRect& expected, const std::string& name) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << name;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << name;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << name;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << name;
}

struct ResizeCase {
    const char* name;
    std::uint32_t mask;
    CGRect expected; // after the superview grows from 100 × 100 to 200 × 300
};

// The child starts at (10, 20, 30, 40) in a 100 × 100 parent, so its right margin is 60 and its
// bottom margin 40. The parent grows by 100 across and 200 down. A sole flexible part takes the
// whole change, so a flexible width goes from 30 to 130.
TEST(Autoresizing, DistributesTheChangeAmongFlexibleParts) {
    const ResizeCase cases[] = {
        {"none", UIViewAutoresizingNone, {10, 20, 30, 40}},
        {"flexible width", UIViewAutoresizingFlexibleWidth, {10, 20, 130, 40}},
        {"flexible height", UIViewAutoresizingFlexibleHeight, {10, 20, 30, 240}},
        {"flexible left margin", UIViewAutoresizingFlexibleLeftMargin, {110, 20, 30, 40}},
        {"flexible right margin", UIViewAutoresizingFlexibleRightMargin, {10, 20, 30, 40}},
        {"flexible top margin", UIViewAutoresizingFlexibleTopMargin, {10, 220, 30, 40}},
        {"flexible bottom margin", UIViewAutoresizingFlexibleBottomMargin, {10, 20, 30, 40}},
        {"width and height",
         UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight,
         {10, 20, 130, 240}},
        // Left margin 10 and right margin 60 share the 100 points as 10 : 60.
        {"both side margins",
         UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin,
         {10 + 100.0 * 10 / 70, 20, 30, 40}},
        // Width 30 and right margin 60 share as 30 : 60.
        {"width and right margin",
         UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin,
         {10, 20, 30 + 100.0 * 30 / 90, 40}},
        // Top margin 20 and height 40 share the 200 points as 20 : 40.
        {"top margin and height",
         UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleHeight,
         {10, 20 + 200.0 * 20 / 60, 30, 40 + 200.0 * 40 / 60}},
    };
    for (const auto& c : cases) {
        auto parent = UIView::create({0, 0, 100, 100});
        auto child = UIView::create({10, 20, 30, 40});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 300});
        expectNear(child->frame(), c.expected, c.name);
        // Shrinking must undo the growth exactly, this time through setBounds. With both side
        // margins flexible, the left is 24.29 and the right 145.71; taking 100 away in that ratio
        // removes 14.29 from the left and gives 10 again.
        parent->setBounds({0, 0, 100, 100});
        expectNear(child->frame(), {10, 20, 30, 40}, std::string(c.name) + ", shrunk back");
    }
}

TEST(Autoresizing, AppliesOnlyWhenTheSuperviewResizesItsSubviews) {
    auto parent = UIView::create({0, 0, 100, 100});
    auto child = UIView::create({0, 0, 100, 100});
    child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    parent->addSubview(child);

    parent->setFrame({50, 50, 100, 100}); // moved, same size
    EXPECT_EQ(child->frame(), CGRect(0, 0, 100, 100));

    parent->setAutoresizesSubviews(false);
    // With the switch off, the child keeps its width of 100 although its mask would have made it
    // 300.
    parent->setFrame({0, 0, 300, 100});
    EXPECT_EQ(child->frame(), CGRect(0, 0, 100, 100));
}

class CountingLayout : public UIView {
public:
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

TEST(Layout, ResizingAsksForOneLayoutPass) {
    auto view = UIView::create<CountingLayout>({0, 0, 10, 10});
    // Uses up the pass a new view may still have pending, so that the count taken next is a steady
    // base.
    view->layoutIfNeeded();
    int before = view->layouts;
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, before);
    view->setFrame({0, 0, 20, 20});
    // Two resizes before a pass merge into one, and the second layoutIfNeeded below finds nothing
    // left to do.
    view->setFrame({0, 0, 30, 30});
    view->layoutIfNeeded();
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, before + 1);
}

} // namespace
