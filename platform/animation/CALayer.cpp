/*
 * Implements a layer tree whose nodes place themselves in their superlayer, report changed areas
 * to the root, and present animated values over their stored ones. Setters that change geometry or
 * appearance report the area before and after the change, and the report climbs to the root layer,
 * whose handlers are the ones called. Structural changes go through a separate report that carries
 * the layer's resting area. Animations live in an ordered list per layer: adding stores a private
 * copy, presentation runs the model value through the list at a given time, and pruning drops the
 * finished ones.
 */
#include "platform/animation/CALayer.h"

#include "platform/animation/CAAnimation.h"
#include "platform/graphics/ContentRaster.h"
#include "platform/graphics/ShadowMask.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whether the animation presents nothing but position and translation, so that the layer draws
// the same while it moves.
bool onlyMoves(const CAAnimation& animation) {
    // A key path that alters the drawn pixels has to be listed here. Otherwise removing its
    // animation counts as mere movement and is not reported as damage.
    static constexpr std::string_view kOthers[] = {"opacity", "transform.rotation", "strokeStart",
                                                   "strokeEnd", "lineWidth"};
    return std::none_of(std::begin(kOthers), std::end(kOthers),
                        [&](std::string_view path) { return animation.animates(path); });
}

// Grows by one per destroyed layer and never falls, so two equal readings mean that no layer died
// in between.
std::uint64_t gLayersGone = 0;

} // namespace

CALayer::CALayer() = default;

CALayer::~CALayer() {
    ++gLayersGone;
    // Sublayers can outlive this layer through other shared pointers. Their raw back pointer must
    // be cleared, or rootLayer would walk into freed memory.
    for (auto& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
}

std::uint64_t CALayer::layersGone() {
    return gLayersGone;
}

CGAffineTransform CALayer::transformToSuperlayer() const {
    // bounds point → anchor-relative → transformed → placed at position
    CGPoint anchor{m_bounds.origin.x + kAnchorPoint.x * m_bounds.size.width,
                   m_bounds.origin.y + kAnchorPoint.y * m_bounds.size.height};
    // The steps apply left to right. With an anchor of (0.5, 0.5), bounds (0, 0, 100, 50), no
    // transform and position (60, 40), the anchor point is (50, 25) and the bounds origin lands at
    // (10, 15).
    return CGAffineTransform::translation(-anchor.x, -anchor.y)
        .concat(m_transform)
        .concat(CGAffineTransform::translation(m_position.x, m_position.y));
}

CGRect CALayer::frame() const {
    return transformToSuperlayer().apply(m_bounds);
}

void CALayer::setFrame(const CGRect& frame) {
    // As on the phone, a frame set under a non-identity transform is undefined; keep it simple.
    if (frame == this->frame()) return;
    // The first report covers the area being left and the one at the end covers the area taken.
    // Both are computed from the current fields, so neither can stand in for the other.
    reportDamage(visualBounds());
    // Compared before the size is overwritten. A frame that only moves the layer keeps its
    // content.
    if (m_bounds.size != CGSize{frame.width(), frame.height()}) contentChanged();
    m_bounds.size = {frame.width(), frame.height()};
    m_position = {frame.minX() + kAnchorPoint.x * frame.width(),
                  frame.minY() + kAnchorPoint.y * frame.height()};
    reportDamage(visualBounds());
}

void CALayer::setBounds(const CGRect& bounds) {
    if (bounds == m_bounds) return;
    reportDamage(visualBounds());
    // Unlike in setFrame, a new origin with the same size also counts as changed content.
    contentChanged();
    m_bounds = bounds;
    reportDamage(visualBounds());
}

void CALayer::setPosition(const CGPoint& position) {
    if (position == m_position) return;
    reportDamage(visualBounds());
    m_position = position;
    reportDamage(visualBounds());
}

void CALayer::setAffineTransform(const CGAffineTransform& transform) {
    if (transform == m_transform) return;
    reportDamage(visualBounds());
    m_transform = transform;
    reportDamage(visualBounds());
}

// Properties that the renderer draws itself rather than through drawContent: a change damages
// the layer's area but keeps its content's pixels.
#define LAYER_SETTER(Name, member, Type)                                                                     \
    void CALayer::Name(Type value) {                                                                         \
        if (member == value) return;                                                                         \
        reportDamage(visualBounds());                                                                        \
        member = std::move(value);                                                                           \
        reportDamage(visualBounds());                                                                        \
    }

// The contents setter compares shared pointers, so setting the same image object again reports
// nothing, even if that object has changed. For the shadow setters, visualBounds itself can differ
// between the two reports.
LAYER_SETTER(setHidden, m_hidden, bool)
LAYER_SETTER(setOpacity, m_opacity, float)
LAYER_SETTER(setBackgroundColor, m_backgroundColor, std::optional<UIColor>)
LAYER_SETTER(setCornerRadius, m_cornerRadius, CGFloat)
LAYER_SETTER(setMasksToBounds, m_masksToBounds, bool)
LAYER_SETTER(setBorderWidth, m_borderWidth, CGFloat)
LAYER_SETTER(setBorderColor, m_borderColor, std::optional<UIColor>)
LAYER_SETTER(setShadowColor, m_shadowColor, std::optional<UIColor>)
LAYER_SETTER(setShadowOpacity, m_shadowOpacity, float)
LAYER_SETTER(setShadowRadius, m_shadowRadius, CGFloat)
LAYER_SETTER(setContents, m_contents, std::shared_ptr<UIImage>)

#undef LAYER_SETTER

void CALayer::setShadowOffset(const CGSize& offset) {
    if (offset == m_shadowOffset) return;
    reportDamage(visualBounds());
    m_shadowOffset = offset;
    reportDamage(visualBounds());
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) {
    insertSublayer(layer, m_sublayers.size());
}

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index) {
    // Only null and the layer itself are refused. Callers must not pass an ancestor, because the
    // superlayer chain would become a loop and rootLayer would never return.
    if (!layer || layer.get() == this) return;
    auto keep = layer; // removing it from its old parent must not destroy it
    if (layer->m_superlayer) layer->removeFromSuperlayer();
    // Clamped after the removal, which shortens this list if the layer was already in it. Moving
    // the first of three sublayers to index 3 leaves two, so the index becomes 2 and the layer
    // goes last.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->m_superlayer = this;
    // Reported once the superlayer is set, so that the climb ends at the new tree's root and its
    // handlers.
    keep->reportMoved(MovedLayer::Change::Arriving);
}

void CALayer::removeFromSuperlayer() {
    CALayer* parent = m_superlayer;
    if (!parent) return;
    // It leaves the place where it was last shown, which an animation may have moved.
    reportMoved(MovedLayer::Change::Leaving);
    // The parent's list may hold the last reference. Without this one, the erase could destroy the
    // layer before its superlayer is cleared below.
    auto keep = shared_from_this();
    auto& list = parent->m_sublayers;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    m_superlayer = nullptr;
}

CALayer* CALayer::rootLayer() {
    CALayer* layer = this;
    while (layer->m_superlayer)
        layer = layer->m_superlayer;
    return layer;
}

void CALayer::setNeedsDisplay() {
    contentChanged();
    reportDamage(visualBounds(), DamageCause::Content);
}

void CALayer::setNeedsDisplayInRect(const CGRect& rect) {
    // The rectangle narrows only the reported damage; the content change is noted for the layer as
    // a whole.
    contentChanged();
    reportDamage(rect.insetBy(-1, -1).intersection(visualBounds())); // with antialiased edges
}

void CALayer::reportDamage(const CGRect& localRect, DamageCause cause) {
    // Hidden ancestors hide the damage too, but a conservative report costs only a redraw.
    CALayer* root = rootLayer();
    if (!root->m_damageHandler) return;
    root->m_damageHandler(convertRectToRoot(localRect), *this, cause);
}

void CALayer::reportMoved(MovedLayer::Change change) {
    CALayer* root = rootLayer();
    CGRect resting = convertRectToRoot(visualBounds());
    // A root without a moved-layer handler gets arrivals and departures as plain damage. The end
    // of a movement is dropped there, as the layer already rests where it was last drawn.
    if (root->m_movedLayerHandler)
        root->m_movedLayerHandler({change, this, resting});
    else if (change != MovedLayer::Change::StoppedMoving && root->m_damageHandler)
        root->m_damageHandler(resting, *this, DamageCause::Other);
}

CGRect CALayer::convertRectToRoot(const CGRect& rect) const {
    return transformToRoot().apply(rect);
}

CGAffineTransform CALayer::transformToRoot() const {
    CGAffineTransform t;
    // Stops before the root's own transform, so results are in the root's coordinates and the root
    // itself gets the identity.
    for (const CALayer* layer = this; layer->m_superlayer; layer = layer->m_superlayer)
        t = t.concat(layer->transformToSuperlayer());
    return t;
}

CGRect CALayer::visualBounds() const {
    CGRect area = m_bounds;
    if (m_shadowOpacity > 0 && m_shadowColor) {
        // For bounds (0, 0, 100, 50), radius 4 and offset (0, 2), the spread is 8 and the shadow
        // covers (-8, -6, 116, 66). The final margin makes that (-9, -7, 118, 68).
        CGFloat spread = m_shadowRadius * 2;
        area = area.unionWith(
            m_bounds.offsetBy(m_shadowOffset.width, m_shadowOffset.height).insetBy(-spread, -spread));
    }
    return area.insetBy(-1, -1); // antialiased edges
}

CGRect CALayer::paintedArea(const CGAffineTransform& toRoot, double) const {
    return toRoot.apply(visualBounds());
}

void CALayer::drawInContext(platform::GraphicsContext& context) {
    if (m_delegate) m_delegate->drawLayer(*this, context);
}

void CALayer::drawContent(platform::GraphicsContext& context, double) {
    drawInContext(context);
}

CGAffineTransform CALayer::presentationTransformToSuperlayer(double time) const {
    if (m_animations.empty()) return transformToSuperlayer();
    CGPoint position{presentationValue("position.x", time), presentationValue("position.y", time)};
    CGAffineTransform transform = m_transform;
    // The animated rotation is absolute, so only its difference from the model angle is added: a
    // model at 0.5 shown at 0.8 turns by 0.3 more. With no rotation animation both angles come
    // from the same calculation and the step is skipped.
    double modelRotation = std::atan2(m_transform.b, m_transform.a);
    double rotation = presentationValue("transform.rotation", time);
    if (rotation != modelRotation)
        transform = transform.concat(CGAffineTransform::rotation(rotation - modelRotation));
    // Again only the difference is added, which is zero when no animation touches the translation.
    transform.tx += presentationValue("transform.translation.x", time) - m_transform.tx;
    transform.ty += presentationValue("transform.translation.y", time) - m_transform.ty;
    CGPoint anchor{m_bounds.origin.x + kAnchorPoint.x * m_bounds.size.width,
                   m_bounds.origin.y + kAnchorPoint.y * m_bounds.size.height};
    return CGAffineTransform::translation(-anchor.x, -anchor.y)
        .concat(transform)
        .concat(CGAffineTransform::translation(position.x, position.y));
}

// Animations.

void CALayer::addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key) {
    if (!animation) return;
    // The begin time is fixed on the copy, so the caller's object stays unchanged and can be added
    // again.
    auto copy = animation->copy();
    copy->attach(*this);
    // A non-empty key replaces its earlier animation in the same place in the list, which matters
    // because later entries override earlier ones. Animations with an empty key never replace each
    // other.
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](auto& e) { return !key.empty() && e.key == key; });
    if (it != m_animations.end())
        it->animation = std::move(copy);
    else
        m_animations.push_back({key, std::move(copy)});
    reportDamage(visualBounds());
}

void CALayer::removeAnimationForKey(const std::string& key) {
    // An empty key removes every animation that was added without one.
    removeAnimationsWhere([&](const AnimationEntry& e) { return e.key == key; });
}

void CALayer::pruneFinishedAnimationsInTree(double time) {
    pruneFinishedAnimations(time);
    // Indexed: ending an animation may tell a delegate, which must not change the tree.
    for (std::size_t i = 0; i < m_sublayers.size(); ++i)
        m_sublayers[i]->pruneFinishedAnimationsInTree(time);
}

void CALayer::removeAllAnimations() {
    removeAnimationsWhere([](const AnimationEntry&) { return true; });
}

void CALayer::removeAnimationsWhere(const std::function<bool(const AnimationEntry&)>& removed) {
    bool any = false, moves = true;
    // What the animations affect has to be read before they are erased. The predicate runs again
    // for the erase, so it must give the same answer both times.
    for (const auto& entry : m_animations)
        if (removed(entry)) any = true, moves = moves && onlyMoves(*entry.animation);
    if (!any) return;
    std::erase_if(m_animations, removed);
    // Animations that only moved the layer, last drawn where it rests, leave the screen as it is.
    if (moves)
        reportMoved(MovedLayer::Change::StoppedMoving);
    else
        reportDamage(visualBounds());
}

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
    // Hands out the stored copy itself, so edits to it change what the layer presents without any
    // damage being reported.
    for (auto& entry : m_animations)
        if (entry.key == key) return entry.animation;
    return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& entry : m_animations)
        keys.push_back(entry.key);
    return keys;
}

bool CALayer::treeHasAnimations() const {
    if (!m_animations.empty()) return true;
    return std::any_of(m_sublayers.begin(), m_sublayers.end(),
                       [](auto& l) { return l->treeHasAnimations(); });
}

std::optional<double> CALayer::modelValue(std::string_view keyPath) const {
    if (keyPath == "opacity") return m_opacity;
    if (keyPath == "position.x") return m_position.x;
    if (keyPath == "position.y") return m_position.y;
    if (keyPath == "transform.rotation" || keyPath == "transform.rotation.z")
        return std::atan2(m_transform.b, m_transform.a);
    if (keyPath == "transform.translation.x") return m_transform.tx;
    if (keyPath == "transform.translation.y") return m_transform.ty;
    return std::nullopt;
}

double CALayer::presentationValue(std::string_view keyPath, double time) const {
    // A path without a model value starts from 0. Each animation then receives the value left by
    // the one before it, so the last one that affects the path wins.
    double value = modelValue(keyPath).value_or(0);
    for (auto& entry : m_animations)
        entry.animation->apply(keyPath, time, value);
    return value;
}

void CALayer::pruneFinishedAnimations(double time) {
    removeAnimationsWhere([&](const AnimationEntry& e) {
        // A finished animation that is not to be removed stays in the list, where its fill mode
        // can still hold a value.
        return e.animation->isRemovedOnCompletion() && e.animation->isFinished(time);
    });
}

double CALayer::nextPresentationChange(double time) const {
    double next = std::numeric_limits<double>::infinity();
    for (auto& entry : m_animations) {
        next = std::min(next, entry.animation->nextChange(time));
        // Removal on completion changes what is shown, whatever the fill.
        if (entry.animation->isRemovedOnCompletion())
            next = std::min(next, std::max(time, entry.animation->endTime()));
    }
    return next;
}

bool CALayer::animationsOnlyMove() const {
    // Also true for a layer with no animations.
    return std::all_of(m_animations.begin(), m_animations.end(),
                       [](auto& entry) { return onlyMoves(*entry.animation); });
}
