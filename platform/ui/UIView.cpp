/*
 * Keeps a tree of views in step with a tree of layers: position, size and looks live in each
 * view's layer, while order, tint, masks and layout marks live in the view. Tree changes read the
 * old window and tint, edit both trees, then send the hooks. A size change moves the subviews by
 * their masks and marks layout, which layoutIfNeeded works off from the top down. Hit-testing and
 * conversion use the layers' transforms. Parents own their subviews, while the link back up is a
 * raw pointer.
 */
#include "platform/ui/UIView.h"

#include "platform/animation/LayerRenderer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Fatal.h"
#include "platform/ui/PropertyParser.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <sstream>

namespace {

// Splits delta among the flexible parts of one axis in proportion to their sizes, or evenly
// when they are all empty, as the phone does.
void distribute(CGFloat delta, CGFloat* parts[3], const bool flexible[3]) {
    // The flexible sizes are totalled before any is changed, so each share follows the old sizes.
    // A delta of 30 over parts of 10 and 20 adds 10 and 20; over two empty parts it adds 15 each.
    CGFloat total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) total += *parts[i], ++count;
    if (count == 0) return;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        *parts[i] += total > 0 ? delta * (*parts[i] / total) : delta / count;
    }
}

// Returns an empty string on success, else a message with the bad word. The mask is set only once
// every word has matched, so a bad list leaves the view as it was.
std::string applyAutoresizing(UIView& view, std::string_view text) {
    static const std::pair<std::string_view, std::uint32_t> names[] = {
        {"none", UIViewAutoresizingNone},
        {"flexibleLeftMargin", UIViewAutoresizingFlexibleLeftMargin},
        {"leftMargin", UIViewAutoresizingFlexibleLeftMargin},
        {"flexibleWidth", UIViewAutoresizingFlexibleWidth},
        {"width", UIViewAutoresizingFlexibleWidth},
        {"flexibleRightMargin", UIViewAutoresizingFlexibleRightMargin},
        {"rightMargin", UIViewAutoresizingFlexibleRightMargin},
        {"flexibleTopMargin", UIViewAutoresizingFlexibleTopMargin},
        {"topMargin", UIViewAutoresizingFlexibleTopMargin},
        {"flexibleHeight", UIViewAutoresizingFlexibleHeight},
        {"height", UIViewAutoresizingFlexibleHeight},
        {"flexibleBottomMargin", UIViewAutoresizingFlexibleBottomMargin},
        {"bottomMargin", UIViewAutoresizingFlexibleBottomMargin},
    };
    std::uint32_t mask = 0;
    std::istringstream words{std::string(text)};
    for (std::string word; words >> word;) {
        auto it = std::find_if(std::begin(names), std::end(names),
                               [&](auto& entry) { return entry.first == word; });
        if (it == std::end(names)) {
            std::string expected;
            for (auto& [name, flag] : names)
                expected += (expected.empty() ? "" : ", ") + std::string(name);
            return platform::badValueMessage("autoresizing flags among " + expected, word);
        }
        mask |= it->second;
    }
    view.setAutoresizingMask(mask);
    return {};
}

} // namespace

ORVALO_REGISTER_CLASS(UIView, UIResponder) {
    c.property("frame", &UIView::setFrame);
    c.property("bounds", &UIView::setBounds);
    c.property("center", &UIView::setCenter);
    c.property("backgroundColor", &UIView::setBackgroundColor);
    c.property("alpha", &UIView::setAlpha, {0, 1});
    c.property("hidden", &UIView::setHidden);
    c.property("tag", &UIView::setTag, platform::kTagRange);
    c.property("userInteractionEnabled", &UIView::setUserInteractionEnabled);
    c.property("clipsToBounds", &UIView::setClipsToBounds);
    c.property("tintColor", &UIView::setTintColor);
    c.property("cornerRadius", &UIView::setCornerRadius, platform::kAnySize);
    c.property("borderWidth", &UIView::setBorderWidth, platform::kAnySize);
    c.property("borderColor", &UIView::setBorderColor);
    c.property("shadowRadius", &UIView::setShadowRadius, platform::kAnySize);
    c.property("shadowOpacity", &UIView::setShadowOpacity, {0, 1});
    c.property("shadowOffset", &UIView::setShadowOffset);
    c.property("shadowColor", &UIView::setShadowColor);
    c.property("autoresizesSubviews", &UIView::setAutoresizesSubviews);
    c.customProperty("autoresizing", applyAutoresizing);
    c.customProperty("autoresizingMask", applyAutoresizing);
    c.enumProperty("contentMode", &UIView::setContentMode,
                   {{"scaleToFill", UIViewContentMode::ScaleToFill},
                    {"scaleAspectFit", UIViewContentMode::ScaleAspectFit},
                    {"scaleAspectFill", UIViewContentMode::ScaleAspectFill},
                    {"redraw", UIViewContentMode::Redraw},
                    {"center", UIViewContentMode::Center},
                    {"top", UIViewContentMode::Top},
                    {"bottom", UIViewContentMode::Bottom},
                    {"left", UIViewContentMode::Left},
                    {"right", UIViewContentMode::Right}});
    c.property("isAccessibilityElement", &UIView::setIsAccessibilityElement);
    c.property("accessibilityLabel", &UIView::setAccessibilityLabel);
    c.property("accessibilityValue", &UIView::setAccessibilityValue);
    c.property("accessibilityHint", &UIView::setAccessibilityHint);
    c.customProperty("accessibilityTraits", [](UIView& view, std::string_view text) {
        std::string error;
        auto traits = platform::accessibilityTraitsNamed(text, error);
        if (traits) view.setAccessibilityTraits(*traits);
        return error;
    });
    c.enumProperty("overrideUserInterfaceStyle", &UIView::setOverrideUserInterfaceStyle,
                   {{"unspecified", UIUserInterfaceStyle::Unspecified},
                    {"light", UIUserInterfaceStyle::Light},
                    {"dark", UIUserInterfaceStyle::Dark}});
}

UIView::UIView() : m_layer(std::make_shared<CALayer>()) {
    m_layer->setDelegate(this);
}

UIView::UIView(const CGRect& frame) : UIView() {
    setFrame(frame);
}

UIView::~UIView() {
    // A subview held elsewhere outlives this view, and its raw m_superview would then dangle. No
    // hooks are sent from here.
    for (auto& subview : m_subviews)
        subview->m_superview = nullptr;
    // The layer may be kept by someone else; it must not call back into a dead view.
    m_layer->setDelegate(nullptr);
}

// Geometry.

CGRect UIView::frame() const {
    return m_layer->frame();
}

void UIView::setFrame(const CGRect& frame) {
    // Read before the layer takes the new frame. A frame that only moves the view neither resizes
    // subviews nor marks layout.
    CGSize oldSize = m_layer->bounds().size;
    m_layer->setFrame(frame);
    if (m_layer->bounds().size != oldSize) resizeSubviews(oldSize);
}

CGRect UIView::bounds() const {
    return m_layer->bounds();
}

void UIView::setBounds(const CGRect& bounds) {
    CGRect old = m_layer->bounds();
    if (old == bounds) return;
    m_layer->setBounds(bounds);
    // resizeSubviews marks layout itself; a change of origin alone resizes nothing and needs just
    // the mark.
    if (bounds.size != old.size)
        resizeSubviews(old.size);
    else
        setNeedsLayout();
}

CGPoint UIView::center() const {
    return m_layer->position();
}

void UIView::setCenter(const CGPoint& center) {
    m_layer->setPosition(center);
}

void UIView::resizeSubviews(const CGSize& oldSize) {
    // Marked even when autoresizing is off, because a layoutSubviews override may depend on the
    // size.
    setNeedsLayout();
    if (!m_autoresizesSubviews) return;
    CGSize newSize = bounds().size;
    for (auto& subview : m_subviews) {
        std::uint32_t mask = subview->m_autoresizingMask;
        if (mask == UIViewAutoresizingNone) continue;
        CGRect f = subview->frame();
        // The three parts of an axis add up to the old size. In a parent growing from 100 to 200,
        // a subview at x 10 and 60 wide has 30 to its right; with both margins flexible they
        // become 10 + 25 = 35 and 30 + 75 = 105, the width staying 60.
        CGFloat left = f.origin.x, width = f.size.width, right = oldSize.width - f.maxX();
        CGFloat top = f.origin.y, height = f.size.height, bottom = oldSize.height - f.maxY();
        CGFloat* horizontal[3] = {&left, &width, &right};
        const bool flexibleX[3] = {(mask & UIViewAutoresizingFlexibleLeftMargin) != 0,
                                   (mask & UIViewAutoresizingFlexibleWidth) != 0,
                                   (mask & UIViewAutoresizingFlexibleRightMargin) != 0};
        distribute(newSize.width - oldSize.width, horizontal, flexibleX);
        CGFloat* vertical[3] = {&top, &height, &bottom};
        const bool flexibleY[3] = {(mask & UIViewAutoresizingFlexibleTopMargin) != 0,
                                   (mask & UIViewAutoresizingFlexibleHeight) != 0,
                                   (mask & UIViewAutoresizingFlexibleBottomMargin) != 0};
        distribute(newSize.height - oldSize.height, vertical, flexibleY);
        // A shrink can push a flexible size below zero, 20 with a delta of -50 giving -30, so
        // sizes stop at 0. setFrame carries the change on to the subview's own subviews.
        subview->setFrame({left, top, std::max<CGFloat>(0, width), std::max<CGFloat>(0, height)});
    }
}

// Tree.

std::shared_ptr<UIView> UIView::superviewPointer() const {
    return m_superview ? m_superview->sharedView() : nullptr;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    placeSubview(view, nullptr);
}

// index counts the siblings without the view itself: with A, B, C, inserting A at 1 counts B as 0
// and stops before C, giving B, A, C. An index past the end puts the view in front.
void UIView::insertSubview(const std::shared_ptr<UIView>& view, size_t index) {
    size_t position = 0;
    for (auto& subview : m_subviews) {
        if (subview == view) continue;
        if (position++ == index) return placeSubview(view, subview.get());
    }
    placeSubview(view, nullptr);
}

void UIView::insertSubviewBelow(const std::shared_ptr<UIView>& view, const UIView* sibling) {
    if (sibling == view.get()) return;
    placeSubview(view, sibling && sibling->m_superview == this ? sibling : nullptr);
}

void UIView::placeSubview(const std::shared_ptr<UIView>& view, const UIView* before) {
    if (!view || view.get() == this) return;
    // A cycle would make every walk up m_superview endless.
    if (isDescendantOfView(view.get())) platform::fatal("a view cannot become a subview of a view inside it");
    auto keep = view;
    UIView* oldParent = view->m_superview;
    // Window and inherited tint are found through the superview chain, so the old values must be
    // taken, and willMoveToWindow sent, before the tree changes.
    UIWindow* oldWindow = view->window();
    UIWindow* newWindow = window();
    UIColor oldTint = view->tintColor();
    if (oldWindow != newWindow) view->notifyWillMoveToWindow(newWindow);

    // Done for a move within the same parent as well, so that the view is not listed twice and the
    // positions below are counted without it.
    if (oldParent) oldParent->eraseSubview(view.get());
    view->m_layer->removeFromSuperlayer();
    auto& sublayers = m_layer->sublayers();
    size_t layerIndex = sublayers.size();
    if (before) {
        // The layer's position is searched for separately, as it can differ from the view's when
        // the layer has sublayers that back no subview.
        auto it = std::find(sublayers.begin(), sublayers.end(), before->m_layer);
        if (it != sublayers.end()) layerIndex = static_cast<size_t>(it - sublayers.begin());
    }
    m_layer->insertSublayer(view->m_layer, layerIndex);
    auto at = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& s) { return s.get() == before; });
    m_subviews.insert(at, keep);
    view->m_superview = this;

    // A reorder within one parent changes neither window nor inherited tint, so it sends no hooks.
    // They run after m_superview is set and see the new tree.
    if (oldParent != this) {
        if (oldParent) oldParent->setNeedsLayout();
        view->didMoveToSuperview();
        if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow);
        view->tintMayHaveChanged(oldTint);
    }
    setNeedsLayout();
}

// Touches the list only; the caller must also detach the layer and reset m_superview.
void UIView::eraseSubview(const UIView* view) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& s) { return s.get() == view; });
    if (it != m_subviews.end()) m_subviews.erase(it);
}

void UIView::removeFromSuperview() {
    UIView* parent = m_superview;
    if (!parent) return;
    // The parent's entry may be the last reference; without this one, eraseSubview could destroy
    // the view in the middle of its own method.
    auto keep = sharedView();
    UIWindow* oldWindow = window();
    UIColor oldTint = tintColor();
    if (oldWindow) notifyWillMoveToWindow(nullptr);
    parent->eraseSubview(this);
    m_layer->removeFromSuperlayer();
    m_superview = nullptr;
    parent->setNeedsLayout();
    didMoveToSuperview();
    if (oldWindow) notifyWindowChange(oldWindow, nullptr);
    tintMayHaveChanged(oldTint);
}

// A view counts as a descendant of itself, which lets resignFirstResponderInTree cover the root of
// the subtree too. Null gives false.
bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* v = this; v; v = v->m_superview)
        if (v == view) return true;
    return false;
}

// Searches depth first, this view before its subviews. Tags start at 0, so a search for 0 finds
// this view unless it was given a tag.
std::shared_ptr<UIView> UIView::viewWithTag(long tag) {
    if (m_tag == tag) return sharedView();
    for (auto& subview : m_subviews)
        if (auto found = subview->viewWithTag(tag)) return found;
    return nullptr;
}

UIWindow* UIView::window() const {
    return m_superview ? m_superview->window() : nullptr;
}

void UIView::notifyWillMoveToWindow(UIWindow* newWindow) {
    if (!newWindow) resignFirstResponderInTree();
    willMoveToWindow(newWindow);
    // Works on a copy, whose references also keep the subviews alive, since a hook may add or
    // remove subviews.
    for (auto& subview : std::vector(m_subviews))
        subview->notifyWillMoveToWindow(newWindow);
}

void UIView::notifyWindowChange(UIWindow* oldWindow, UIWindow* newWindow) {
    didMoveToWindow();
    for (auto& subview : std::vector(m_subviews))
        subview->notifyWindowChange(oldWindow, newWindow);
}

void UIView::resignFirstResponderInTree() {
    auto* first = dynamic_cast<UIView*>(UIResponder::currentFirstResponder());
    if (first && first->isDescendantOfView(this)) first->resignFirstResponder();
}

// Appearance.

bool UIView::isHidden() const {
    return m_layer->isHidden();
}

void UIView::setHidden(bool hidden) {
    if (hidden == isHidden()) return;
    if (hidden) resignFirstResponderInTree();
    m_layer->setHidden(hidden);
}

CGFloat UIView::alpha() const {
    return m_layer->opacity();
}

void UIView::setAlpha(CGFloat alpha) {
    m_layer->setOpacity(static_cast<float>(std::clamp<CGFloat>(alpha, 0, 1)));
}

std::optional<UIColor> UIView::backgroundColor() const {
    return m_layer->backgroundColor();
}

void UIView::setBackgroundColor(std::optional<UIColor> colour) {
    m_layer->setBackgroundColor(colour);
}

bool UIView::clipsToBounds() const {
    return m_layer->masksToBounds();
}

void UIView::setClipsToBounds(bool clips) {
    m_layer->setMasksToBounds(clips);
}

void UIView::setContentMode(UIViewContentMode mode) {
    if (mode == m_contentMode) return;
    m_contentMode = mode;
    setNeedsDisplay();
}

UIColor UIView::tintColor() const {
    for (const UIView* v = this; v; v = v->m_superview)
        if (v->m_tintColor) return *v->m_tintColor;
    return UIColor::systemBlueColor();
}

void UIView::setTintColor(std::optional<UIColor> colour) {
    // Compares the view's own setting, not the tint in effect: a colour equal to the inherited one
    // still notifies.
    if (colour == m_tintColor) return;
    m_tintColor = colour;
    notifyTintChange();
}

void UIView::tintMayHaveChanged(const UIColor& before) {
    // Moved under views of the same tint, it and all that inherit it look as they did.
    if (!m_tintColor && tintColor() != before) notifyTintChange();
}

// Stops at subviews with a tint of their own, since no view below those can inherit from here.
void UIView::notifyTintChange() {
    tintColorDidChange();
    for (auto& subview : m_subviews)
        if (!subview->m_tintColor) subview->notifyTintChange();
}

// Drawing and layout.

void UIView::setNeedsDisplay() {
    m_layer->setNeedsDisplay();
}

void UIView::setNeedsLayout() {
    m_needsLayout = true;
    // Up to the first ancestor already marked, whose own ancestors are. (A view marked while out
    // of the tree is marked again for its new ancestors: joining one sets its parent's layout.)
    m_subtreeNeedsLayout = true;
    for (UIView* view = m_superview; view && !view->m_subtreeNeedsLayout; view = view->m_superview)
        view->m_subtreeNeedsLayout = true;
}

void UIView::layoutIfNeeded() {
    if (!m_subtreeNeedsLayout) return;
    // Both marks are cleared before the work, so a setNeedsLayout made from layoutSubviews is kept
    // for the next pass. A subview marked there is still laid out in the loop below, though this
    // view then stays marked for one more walk.
    m_subtreeNeedsLayout = false;
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSubviews();
    }
    // Indexed: a view's layout may change the tree.
    for (std::size_t i = 0; i < m_subviews.size(); ++i) {
        // The copy keeps the subview alive should its own layout take it out of the tree.
        std::shared_ptr<UIView> subview = m_subviews[i];
        subview->layoutIfNeeded();
    }
}

void UIView::layoutSubviews() {}

void UIView::draw(platform::GraphicsContext&, const CGRect&) {}

void UIView::drawHierarchy(platform::GraphicsContext& context) {
    layoutIfNeeded();
    platform::LayerRenderer().render(layer(), context, platform::DispatchQueue::main().clock().now());
}

void UIView::drawLayer(CALayer&, platform::GraphicsContext& context) {
    draw(context, bounds());
}

// Hit-testing and coordinates.

namespace {

bool hitTestSkips(const UIView& view) {
    return !view.isVisible() || !view.isUserInteractionEnabled();
}

} // namespace

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event) {
    if (hitTestSkips(*this)) return nullptr;
    // A point outside ends the search here, so parts of a subview that stick out of this view get
    // no touches unless pointInside is overridden.
    if (!pointInside(point, event)) return nullptr;
    // Indexed, front to back: a view may change the tree while it is asked.
    for (std::size_t i = m_subviews.size(); i-- > 0;) {
        // The list may have shrunk since i was set; skipping lets i count down to a valid index.
        if (i >= m_subviews.size()) continue;
        std::shared_ptr<UIView> child = m_subviews[i];
        // The layer's transform leads from the child to this view, so its inverse brings the point
        // down. For an untransformed child at (20, 30) with no bounds offset, (25, 40) becomes (5,
        // 10).
        CGPoint local = child->m_layer->transformToSuperlayer().inverted().apply(point);
        if (auto hit = child->hitTest(local, event)) return hit;
    }
    return sharedView();
}

bool UIView::isVisible() const {
    return !isHidden() && alpha() >= kMinimumVisibleAlpha;
}

bool UIView::isShown() const {
    for (const UIView* view = this; view; view = view->superview())
        if (!view->isVisible()) return false;
    return true;
}

// Another view may still cover this one, which is why accessibilityActivate also runs a real hit
// test.
bool UIView::canReceiveTouches() const {
    for (const UIView* view = this; view; view = view->superview())
        if (hitTestSkips(*view)) return false;
    return true;
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const {
    return bounds().contains(point);
}

// Joins the transforms from the inside out, leaving out the topmost view's own: the origin of a
// view at (5, 5) in a parent at (10, 20) in the root comes out as (15, 25).
CGAffineTransform UIView::transformToTop() const {
    CGAffineTransform t;
    for (const UIView* v = this; v->m_superview; v = v->m_superview)
        t = t.concat(v->m_layer->transformToSuperlayer());
    return t;
}

// Goes up to the shared top and down again by the inverse, so both views must be in one tree.
CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    CGPoint top = transformToTop().apply(point);
    return view ? view->transformToTop().inverted().apply(top) : top;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    CGPoint top = view ? view->transformToTop().apply(point) : point;
    return transformToTop().inverted().apply(top);
}

CGRect UIView::convertRectToView(const CGRect& rect, const UIView* view) const {
    // Both steps are joined before the rectangle is mapped, because a CGRect cannot hold a
    // rotation and one kept halfway could come out too large.
    CGAffineTransform t = transformToTop();
    if (view) t = t.concat(view->transformToTop().inverted());
    return t.apply(rect);
}

// Responder chain.

UIResponder* UIView::nextResponder() const {
    // The controller comes before the superview, and its own nextResponder goes on from there, to
    // its presenter or to this superview.
    if (m_controllerResponder) return m_controllerResponder;
    return m_superview;
}

CGRect UIView::accessibilityFrame() const {
    return convertRectToView(bounds(), nullptr);
}

bool UIView::accessibilityActivate() {
    UIWindow* window = this->window();
    if (!window || !canReceiveTouches()) return false;
    CGRect area = bounds();
    CGPoint centre = convertPointToView({area.midX(), area.midY()}, nullptr);
    window->layoutIfNeeded();
    // Finds out first which view the tap would reach: when something else covers the centre, no
    // tap is sent and the result is false.
    auto hit = window->hitTest(centre, nullptr);
    if (!hit || !(hit.get() == this || hit->isDescendantOfView(this))) return false;
    window->sendTap(centre, 0);
    return true;
}
