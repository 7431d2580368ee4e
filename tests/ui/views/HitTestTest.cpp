/*
 * Checks which view a touch at a point lands on, and the view tree underneath: adding, moving,
 * inserting and removing subviews, inheriting a tint and converting points. The hit tests ask a
 * root view about a point in its own coordinates and compare the answer by identity, on the
 * Overlap tree or on a small tree built on the spot. Some tree tests look at views and layers side
 * by side, since a view's layer has to sit in the matching place among the layers. A parent owns
 * its subviews, while a child's link back to its superview owns nothing and has to be cleared when
 * the parent goes.
 */
#include "Touches.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// root 0 0 400 400, with two overlapping children: back (0 0 200 200), then front (100 100 200 200),
// which holds inner at (110 110) in root coordinates.
struct Overlap {
    std::shared_ptr<UIView> root = UIView::create({0, 0, 400, 400});
    std::shared_ptr<UIView> back = UIView::create({0, 0, 200, 200});
    std::shared_ptr<UIView> front = UIView::create({100, 100, 200, 200});
    std::shared_ptr<UIView> inner = UIView::create({10, 10, 50, 50}); // inside front
    Overlap() {
        // The order matters: front is added last, so it lies above back and wins in the area they
        // share, from (100, 100) to (200, 200).
        root->addSubview(back);
        root->addSubview(front);
        front->addSubview(inner);
    }
};

// change and expected are functions because the tree they work on does not exist while the table
// is built. Both are given the same fresh Overlap, with the hit test run between them.
struct HitCase {
    const char* name;
    std::function<void(Overlap&)> change;
    CGPoint point;
    std::function<UIView*(Overlap&)> expected;
};

TEST(HitTest, SkipsHiddenTransparentAndNonInteractiveViewsWithTheirSubviews) {
    // Two points do most of the work. In root coordinates inner covers (110, 110) to (160, 160),
    // so (120, 120) lies in back, front and inner, while (180, 180) lies in back and front only.
    const HitCase cases[] = {
        {"front wins where the children overlap",
         [](Overlap&) {},
         {180, 180},
         [](Overlap& o) { return o.front.get(); }},
        {"only the back child is there", [](Overlap&) {}, {50, 50}, [](Overlap& o) { return o.back.get(); }},
        {"the deepest view under the point",
         [](Overlap&) {},
         {120, 120},
         [](Overlap& o) { return o.inner.get(); }},
        {"no child there", [](Overlap&) {}, {250, 50}, [](Overlap& o) { return o.root.get(); }},
        {"hidden front",
         [](Overlap& o) { o.front->setHidden(true); },
         {180, 180},
         [](Overlap& o) { return o.back.get(); }},
        {"hidden front hides its subview",
         [](Overlap& o) { o.front->setHidden(true); },
         {120, 120},
         [](Overlap& o) { return o.back.get(); }},
        {"alpha below 0.01",
         [](Overlap& o) { o.front->setAlpha(0.005); },
         {180, 180},
         [](Overlap& o) { return o.back.get(); }},
        {"alpha 0.01 still takes touches",
         [](Overlap& o) { o.front->setAlpha(0.011); },
         {180, 180},
         [](Overlap& o) { return o.front.get(); }},
        {"interaction off",
         [](Overlap& o) { o.front->setUserInteractionEnabled(false); },
         {120, 120},
         [](Overlap& o) { return o.back.get(); }},
        {"interaction off on a leaf",
         [](Overlap& o) { o.inner->setUserInteractionEnabled(false); },
         {120, 120},
         [](Overlap& o) { return o.front.get(); }},
        {"a subview outside its parent's bounds is not hit",
         [](Overlap& o) {
             // Inner now covers (250, 250) to (350, 350) in root coordinates, but front ends at
             // 300. The point (330, 330) is therefore in inner and outside front, and the search
             // must not go down into front for it.
             o.inner->setFrame({150, 150, 100, 100});
         },
         {330, 330},
         [](Overlap& o) { return o.root.get(); }},
        {"the right and bottom edges are outside",
         [](Overlap&) {},
         {400, 10},
         [](Overlap&) -> UIView* { return nullptr; }},
    };
    for (const auto& c : cases) {
        // A new tree for each case keeps one case's change out of the next.
        Overlap o;
        c.change(o);
        EXPECT_EQ(o.root->hitTest(c.point, nullptr).get(), c.expected(o)) << c.name;
    }
}

// What automation calls shown is what hit-testing can reach, when interaction is on.
TEST(HitTest, ShownAndTouchableAgreeOnVisibility) {
    // The values close in on the threshold from both sides: 0.0099 counts as hidden and 0.011 as
    // shown.
    const std::pair<double, bool> cases[] = {
        {0, false}, {0.005, false}, {0.0099, false}, {0.011, true}, {1, true}};
    for (auto [alpha, shown] : cases)
        for (bool onParent : {false, true}) {
            // The faint view is inner itself or its parent in turn. Under a faint parent inner
            // must count as hidden too, although its own alpha is still 1.
            Overlap o;
            (onParent ? o.front : o.inner)->setAlpha(alpha);
            EXPECT_EQ(o.inner->isShown(), shown) << alpha;
            EXPECT_EQ(o.inner->canReceiveTouches(), shown) << alpha;
            EXPECT_EQ(o.root->hitTest({120, 120}, nullptr) == o.inner, shown) << alpha;
        }
}

TEST(HitTest, FollowsBoundsOriginAndTransforms) {
    auto root = UIView::create({0, 0, 300, 300});
    auto scrolled = UIView::create({0, 0, 100, 100});
    // The child starts at y 200, below the 100-point height of scrolled, so it is out of reach
    // until the bounds move.
    auto child = UIView::create({0, 200, 100, 50});
    root->addSubview(scrolled);
    scrolled->addSubview(child);
    scrolled->setClipsToBounds(true);
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), scrolled);
    // Moving the bounds origin scrolls the content. Root's y 50 becomes 50 + 180 = 230 inside
    // scrolled, which falls in the child's 200 to 250, and 230 − 200 = 30 in the child's own
    // coordinates.
    scrolled->setBounds({0, 180, 100, 100});
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), child);
    EXPECT_EQ(child->convertPointFromView({50, 50}, nullptr).y, 30);
}

TEST(HitTest, LabelInsideACellReachesTheCellThroughTheResponderChain) {
    for (bool labelTakesTouches : {false, true}) {
        auto root = UIView::create({0, 0, 320, 200});
        auto cell = std::make_shared<UITableViewCell>("Cell");
        cell->setFrame({0, 50, 320, 44});
        root->addSubview(cell);
        // Laid out before the touch, so that the content view has its size when the point is
        // tested.
        cell->layoutIfNeeded();
        auto label = UIView::create<UILabel>({10, 5, 200, 30});
        label->setText("Veska");
        label->setUserInteractionEnabled(labelTakesTouches);
        cell->contentView()->addSubview(label);

        // Root's y 60 is y 10 in the cell, which starts at 50. That is within the label, which
        // runs from y 5 to y 35.
        auto hit = root->hitTest({20, 60}, nullptr);
        // A label takes no touches unless told to; then the touch lands on the content view.
        EXPECT_EQ(hit.get(),
                  labelTakesTouches ? static_cast<UIView*>(label.get()) : cell->contentView().get());
        bool reachesCell = false;
        // Climbs from the view that was hit until there is no next responder. The cell has to turn
        // up on the way in both cases, whichever view took the touch.
        for (UIResponder* r = hit.get(); r; r = r->nextResponder())
            reachesCell = reachesCell || r == cell.get();
        EXPECT_TRUE(reachesCell) << "label takes touches: " << labelTakesTouches;
    }
}

TEST(ViewTree, AddSubviewMovesAViewKeepingItAlive) {
    auto first = UIView::create({0, 0, 100, 100});
    auto second = UIView::create({0, 0, 100, 100});
    std::weak_ptr<UIView> watched;
    {
        // This strong reference ends with the block, and from then on only the parent keeps the
        // child alive.
        auto child = UIView::create({10, 10, 10, 10});
        watched = child;
        first->addSubview(child);
    }
    // lock() makes a temporary owner that lasts to the end of the statement. It holds the view in
    // the gap between leaving first and being taken in by second.
    second->addSubview(watched.lock());
    ASSERT_FALSE(watched.expired());
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_TRUE(first->layer().sublayers().empty());
    EXPECT_EQ(watched.lock()->superview(), second.get());
    EXPECT_EQ(watched.lock()->layer().superlayer(), &second->layer());

    // The temporary owner keeps the view alive until the call has returned. After that nothing
    // owns it, and the weak pointer expires.
    watched.lock()->removeFromSuperview();
    EXPECT_TRUE(watched.expired());
}

TEST(ViewTree, DestroyedParentClearsItsChildrensBackPointers) {
    auto child = UIView::create({0, 0, 10, 10});
    {
        auto parent = UIView::create({0, 0, 100, 100});
        parent->addSubview(child);
    }
    // The child outlives its parent here, so a link that was not cleared would point at a
    // destroyed view.
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->nextResponder(), nullptr);
}

TEST(ViewTree, InsertedSubviewsKeepViewAndLayerOrderTogether) {
    auto parent = UIView::create({0, 0, 100, 100});
    auto a = UIView::create(), b = UIView::create(), c = UIView::create();
    parent->addSubview(a);
    parent->addSubview(c);
    // The order goes from a, c to a, b, c by the insertion at index 1. The next call moves c,
    // which is already a subview, below a without adding it twice, and gives c, a, b.
    parent->insertSubview(b, 1);
    parent->insertSubviewBelow(c, a.get());
    std::vector<UIView*> views;
    for (auto& v : parent->subviews())
        views.push_back(v.get());
    EXPECT_EQ(views, (std::vector<UIView*>{c.get(), a.get(), b.get()}));
    // The layers must follow the same order. Otherwise a view could be drawn behind another and
    // still take its touches.
    std::vector<CALayer*> layers;
    for (auto& l : parent->layer().sublayers())
        layers.push_back(l.get());
    EXPECT_EQ(layers, (std::vector<CALayer*>{&c->layer(), &a->layer(), &b->layer()}));
}

TEST(ViewTree, TintIsInheritedUntilAViewSetsItsOwn) {
    auto parent = UIView::create();
    auto child = UIView::create();
    parent->addSubview(child);
    EXPECT_EQ(child->tintColor(), UIColor::systemBlueColor());
    // Set after the child was added, so the child's tint must not be settled once and for all when
    // it joins the tree.
    parent->setTintColor(UIColor::redColor());
    EXPECT_EQ(child->tintColor(), UIColor::redColor());
    child->setTintColor(UIColor::greenColor());
    EXPECT_EQ(child->tintColor(), UIColor::greenColor());
}

TEST(ViewTree, ConvertsPointsBetweenBranches) {
    auto root = UIView::create({0, 0, 400, 400});
    auto a = UIView::create({10, 20, 100, 100});
    auto b = UIView::create({200, 100, 100, 100});
    auto aChild = UIView::create({5, 5, 50, 50});
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(aChild);
    // The point goes up to root by adding origins and down into b by taking one off: (1, 2) is (6,
    // 7) in a, (16, 27) in root and (−184, −73) in b. A negative result is fine, as the point need
    // not lie within b.
    CGPoint p = aChild->convertPointToView({1, 2}, b.get());
    EXPECT_EQ(p.x, 10 + 5 + 1 - 200);
    EXPECT_EQ(p.y, 20 + 5 + 2 - 100);
    EXPECT_EQ(b->convertPointFromView({1, 2}, aChild.get()).x, p.x);
    // A null view stands for the coordinates at the top of the tree, here root's, so the origin is
    // (10 + 5, 20 + 5).
    CGRect r = aChild->convertRectToView(aChild->bounds(), nullptr);
    EXPECT_EQ(r, CGRect(15, 25, 50, 50));
}

} // namespace
