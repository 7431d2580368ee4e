/*
 * Checks how a view's frame follows a change in its superview's size, and when a layout pass calls
 * layoutSubviews. The resizing tests put a child in a parent, change the parent's frame or bounds,
 * and compare the child's frame with worked-out numbers. The layout tests use views that count
 * their calls. They first let the tree settle, note the counts, then mark or move views and look
 * at the difference, so the number of calls made while building the tree does not matter.
 */
#include "platform/ui/UIView.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Shares such as 100 × 10 / 70 have no exact binary value, hence the small tolerance. The name
// tells which case of the table failed.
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

// The child starts with margins of 10 on the left, 60 on the right, 20 at the top and 40 at the
// bottom. The parent gains 100 points across and 200 down. With one flexible part on an axis that
// part takes the whole change, and with two they share it in proportion to their sizes.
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
        // Shrinking through the bounds must undo the growth exactly, as the shares keep their
        // ratio. With both side margins flexible, the left is about 24.29 and the right 145.71
        // after growing; losing 100 points in that ratio takes about 14.29 from the left and
        // brings it back to 10.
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

    // The parent now does grow, from 100 to 300 wide, but with this switched off the child's
    // flexible width is not applied.
    parent->setAutoresizesSubviews(false);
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
    // Settles the new view first, so that the next call, with nothing changed, must leave the
    // count alone.
    view->layoutIfNeeded();
    int before = view->layouts;
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, before);
    // Two changes of size before a pass add up to one mark, and the pass clears it: the second
    // layoutIfNeeded below finds nothing to do.
    view->setFrame({0, 0, 20, 20});
    view->setFrame({0, 0, 30, 30});
    view->layoutIfNeeded();
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, before + 1);
}

} // namespace

namespace {

// A layout pass reaches a view deep in a tree whatever marked it, and passes over subtrees that
// have nothing to do: a view moved in already marked, a view marked by its own layout's parent.
TEST(Layout, APassReachesEveryMarkedViewAndOnlyThose) {
    auto root = UIView::create<CountingLayout>({0, 0, 100, 100});
    auto middle = UIView::create<CountingLayout>({0, 0, 50, 50});
    auto leaf = UIView::create<CountingLayout>({0, 0, 10, 10});
    auto sibling = UIView::create<CountingLayout>({50, 50, 10, 10});
    root->addSubview(middle);
    root->addSubview(sibling);
    middle->addSubview(leaf);
    root->layoutIfNeeded();
    // Counts in the order root, middle, leaf, sibling; the indexes below rely on it.
    auto counts = [&] {
        return std::vector{root->layouts, middle->layouts, leaf->layouts, sibling->layouts};
    };
    std::vector<int> before = counts();

    // The pass has to go down through root and middle to find the leaf, yet their own
    // layoutSubviews must not run.
    leaf->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(counts(), (std::vector{before[0], before[1], before[2] + 1, before[3]})) << "only the leaf";
    root->layoutIfNeeded();
    EXPECT_EQ(counts()[2], before[2] + 1) << "once";

    // Marked while out of the tree, then moved into it.
    auto stray = UIView::create<CountingLayout>({0, 0, 5, 5});
    // Settled alone first, so the mark set next is its only reason for another layout. It has no
    // superview when marked, so joining the tree must let root's pass find it.
    stray->layoutIfNeeded();
    int strayBefore = stray->layouts;
    stray->setNeedsLayout();
    sibling->addSubview(stray);
    root->layoutIfNeeded();
    EXPECT_EQ(stray->layouts, strayBefore + 1);

    // Marked by a layout while its subtree is being laid out.
    class MarksChild : public UIView {
    public:
        std::shared_ptr<UIView> child;
        // Uses child without a check, so child must be set before the first layout pass.
        void layoutSubviews() override { child->setNeedsLayout(); }
    };
    auto parent = UIView::create<MarksChild>({0, 0, 20, 20});
    auto child = UIView::create<CountingLayout>({0, 0, 5, 5});
    parent->child = child;
    parent->addSubview(child);
    root->addSubview(parent);
    root->layoutIfNeeded();
    // Noted after a first pass over the new branch, so what follows measures a single pass: the
    // parent's layout marks the child, and the child must be laid out within that same call on
    // root, not left for the next.
    int childBefore = child->layouts;
    parent->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(child->layouts, childBefore + 1);
}

} // namespace
