/*
 * Turns touches on a control into control events, and control events into calls of named actions.
 * The touch methods follow one finger through m_touch, keep the highlight in step with it and pass
 * event bits to sendActionsForControlEvents. That selects the matching pairs in m_actions and
 * calls sendAction, which looks the selector up in the receiver's class and invokes it. The
 * enabled, selected and highlighted setters report real changes through stateDidChange, where a
 * subclass can refresh what it shows. While the control is disabled, its touch methods hand over
 * to UIView's.
 */
#include "platform/ui/UIControl.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Fatal.h"
#include "platform/ui/PropertyParser.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

namespace {

// One observer serves all controls. Being a local static, it is constructed on first use, whatever
// order other statics are set up in. While it is empty, sendAction skips it.
UIControl::ActionObserver& actionObserver() {
    static UIControl::ActionObserver observer;
    return observer;
}

// A null target matches only responder-chain pairs. A pair whose target has been released locks to
// null, so it matches no live target and is not mistaken for a chain pair either.
bool sameTarget(const UIControlTargetAction& entry, const std::shared_ptr<NSObject>& target) {
    if (!target) return entry.toResponderChain;
    return !entry.toResponderChain && entry.target.lock() == target;
}

} // namespace

ORVALO_REGISTER_CLASS(UIControl, UIView) {
    c.property("enabled", &UIControl::setEnabled);
    c.property("selected", &UIControl::setSelected);
    c.property("highlighted", &UIControl::setHighlighted);
    c.enumProperty("contentHorizontalAlignment", &UIControl::setContentHorizontalAlignment,
                   {{"center", UIControlContentHorizontalAlignment::Center},
                    {"left", UIControlContentHorizontalAlignment::Left},
                    {"right", UIControlContentHorizontalAlignment::Right},
                    {"fill", UIControlContentHorizontalAlignment::Fill},
                    {"leading", UIControlContentHorizontalAlignment::Leading},
                    {"trailing", UIControlContentHorizontalAlignment::Trailing}});
}

UIControl::UIControl(const CGRect& frame) : UIControl() {
    setFrame(frame);
}

void UIControl::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // Written directly rather than through setHighlighted, so that stateDidChange runs once, with
    // both flags already final.
    if (!enabled) m_highlighted = false;
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    // touchesMoved calls this on every move; the early return keeps an unchanged highlight from
    // causing a redraw each time.
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    stateDidChange();
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment) {
    if (alignment == m_contentHorizontalAlignment) return;
    m_contentHorizontalAlignment = alignment;
    setNeedsLayout();
}

// The flags combine, so a control both highlighted and selected gives 1 | 4 = 5, which is a
// different value from either state alone.
UIControlState UIControl::state() const {
    UIControlState state = UIControlStateNormal;
    if (m_highlighted) state |= UIControlStateHighlighted;
    if (!m_enabled) state |= UIControlStateDisabled;
    if (m_selected) state |= UIControlStateSelected;
    return state;
}

// Target–action.

void UIControl::addTarget(std::weak_ptr<NSObject> target, std::string selector, UIControlEvents events) {
    auto object = target.lock();
    // An expired target and a null one look alike now; only a never-set pointer means "the chain".
    bool toChain = !object && !target.owner_before(std::weak_ptr<NSObject>{}) &&
                   !std::weak_ptr<NSObject>{}.owner_before(target);
    // Keeps one pair per target and selector. Adding touch down (1) and later touch up inside (64)
    // for the same pair leaves one entry with events 65, not two entries.
    for (auto& entry : m_actions)
        if (platform::sameSelector(entry.selector, selector) && entry.toResponderChain == toChain &&
            (toChain || entry.target.lock() == object)) {
            entry.events |= events;
            return;
        }
    m_actions.push_back({std::move(target), toChain, std::move(selector), events});
}

void UIControl::removeTarget(const std::shared_ptr<NSObject>& target, std::string_view selector,
                             UIControlEvents events) {
    // Only the given event bits are cleared: removing touch up inside (64) from a pair with events
    // 65 leaves it registered for touch down (1).
    for (auto& entry : m_actions)
        if (sameTarget(entry, target) &&
            (selector.empty() || platform::sameSelector(entry.selector, selector)))
            entry.events &= ~events;
    // Erasing waits until the loop is done, since it moves the vector's elements.
    std::erase_if(m_actions, [](auto& entry) { return entry.events == 0; });
}

bool UIControl::sendsAction(std::string_view selector) const {
    return std::any_of(m_actions.begin(), m_actions.end(),
                       [&](auto& entry) { return platform::sameSelector(entry.selector, selector); });
}

std::vector<std::shared_ptr<NSObject>> UIControl::allTargets() const {
    std::vector<std::shared_ptr<NSObject>> targets;
    // A target with several pairs is listed once, at the place of its first pair.
    for (auto& entry : m_actions)
        if (auto object = entry.target.lock();
            object && std::find(targets.begin(), targets.end(), object) == targets.end())
            targets.push_back(object);
    return targets;
}

std::vector<std::string> UIControl::actionsForTarget(const std::shared_ptr<NSObject>& target,
                                                     UIControlEvents events) const {
    std::vector<std::string> selectors;
    for (auto& entry : m_actions)
        if ((entry.events & events) && sameTarget(entry, target)) selectors.push_back(entry.selector);
    return selectors;
}

UIControlEvents UIControl::allControlEvents() const {
    UIControlEvents events = 0;
    for (auto& entry : m_actions)
        events |= entry.events;
    return events;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
    // An action may change the control's targets, or release the control itself.
    auto keep = sharedView();
    // The matching pairs are copied because an action may add or remove pairs, which would
    // invalidate an iterator into m_actions. A pair removed by an earlier action of the same send
    // therefore still fires. A pair that matches several of the bits fires once.
    std::vector<UIControlTargetAction> due;
    for (auto& entry : m_actions)
        if (entry.events & events) due.push_back(entry);
    for (auto& entry : due) {
        if (entry.toResponderChain) {
            sendAction(entry.selector, nullptr);
        } else if (auto target = entry.target.lock()) {
            sendAction(entry.selector, target);
        }
    }
}

bool UIControl::accessibilityActivate() {
    // As for a finger: nothing where touches cannot reach. (The window holds the input that
    // activates it while a screen moves.)
    if (!m_enabled || !window() || !canReceiveTouches()) return false;
    auto keep = sharedView();
    // Highlighted before sending, so that the actions find the control in its pressed state.
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEventTouchDown | UIControlEventTouchUpInside);
    // The delayed block holds only a weak pointer, so a control released within pressDuration is
    // not kept alive just to lose its highlight.
    std::weak_ptr<UIView> weak = keep;
    platform::DispatchQueue::main().asyncAfter(pressDuration, [weak] {
        if (auto pressed = std::static_pointer_cast<UIControl>(weak.lock())) pressed->setHighlighted(false);
    });
    return true;
}

void UIControl::setActionObserver(ActionObserver observer) {
    actionObserver() = std::move(observer);
}

void UIControl::sendAction(std::string_view selector, const std::shared_ptr<NSObject>& target) {
    auto sender = shared_from_this();
    if (target) {
        const auto* action = target->classInfo().action(selector);
        if (!action)
            platform::fatal(target->className() + " has no action '" + std::string(selector) +
                            "' sent by a " + className());
        if (actionObserver()) actionObserver()(*this, selector, *target);
        (*action)(*target, sender);
        return;
    }
    // The search starts at the control itself and stops at the first responder with the action. If
    // none has it, nothing is sent and, unlike with an explicit target, that is no error.
    for (UIResponder* responder = this; responder; responder = responder->nextResponder())
        if (const auto* action = responder->classInfo().action(selector)) {
            auto receiver = responder->shared_from_this(); // the action may release it
            if (actionObserver()) actionObserver()(*this, selector, *receiver);
            (*action)(*receiver, sender);
            return;
        }
}

// Touch tracking.

const UITouch* UIControl::trackedTouch(const UITouchSet& touches) const {
    // Once m_touch is reset this finds nothing, so later moves or ends are ignored. The pointer
    // returned is borrowed from touches and must not outlive that set.
    auto tracked = m_touch.lock();
    for (auto& touch : touches)
        if (touch == tracked) return touch.get();
    return nullptr;
}

// The tracking hooks do nothing by default and let tracking go on; a subclass overrides them to
// follow the finger.
bool UIControl::beginTrackingWithTouch(const UITouch&, const UIEvent*) {
    return true;
}

bool UIControl::continueTrackingWithTouch(const UITouch&, const UIEvent*) {
    return true;
}

void UIControl::endTrackingWithTouch(const UITouch*, const UIEvent*) {}

void UIControl::cancelTrackingWithEvent(const UIEvent*) {}

void UIControl::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
    if (!m_enabled) return UIView::touchesBegan(touches, event);
    // Another finger is ignored while one is being tracked.
    if (touches.empty() || m_tracking) return;
    auto keep = sharedView();
    m_touch = touches.front();
    m_touchInside = true;
    setHighlighted(true);
    // The hook runs before the touch-down actions, so they see whatever it has set up. Returning
    // false stops the later hooks, but m_touch stays set and the drag and up events are still
    // sent.
    m_tracking = beginTrackingWithTouch(*touches.front(), event);
    UIControlEvents events = UIControlEventTouchDown;
    if (touches.front()->tapCount > 1) events |= UIControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void UIControl::touchesMoved(const UITouchSet& touches, const UIEvent* event) {
    if (!m_enabled) return UIView::touchesMoved(touches, event);
    const UITouch* touch = trackedTouch(touches);
    if (!touch) return;
    auto keep = sharedView();
    // Saved before m_touchInside is overwritten, since crossing the edge shows only by comparing
    // the two.
    bool wasInside = m_touchInside;
    m_touchInside = pointInside(touch->locationInView(this), event);
    setHighlighted(m_touchInside);
    if (m_tracking) m_tracking = continueTrackingWithTouch(*touch, event);
    UIControlEvents events = m_touchInside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Enter and exit are added to the drag event, not sent in its place: a finger sliding off
    // sends 8 | 32 = 40, and the next move outside sends 8 alone.
    if (m_touchInside != wasInside)
        events |= m_touchInside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void UIControl::touchesEnded(const UITouchSet& touches, const UIEvent* event) {
    if (!m_enabled) return UIView::touchesEnded(touches, event);
    const UITouch* touch = trackedTouch(touches);
    if (!touch) return;
    auto keep = sharedView();
    // Tested again at the lift, because the last move may have been elsewhere; this position alone
    // decides between up inside and up outside.
    m_touchInside = pointInside(touch->locationInView(this), event);
    setHighlighted(false);
    if (m_tracking) endTrackingWithTouch(touch, event);
    // Tracking is cleared before the actions are sent, so an action finds the control ready for a
    // new touch.
    m_tracking = false;
    m_touch.reset();
    sendActionsForControlEvents(m_touchInside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const UITouchSet& touches, const UIEvent* event) {
    if (!m_enabled) return UIView::touchesCancelled(touches, event);
    if (!trackedTouch(touches)) return;
    auto keep = sharedView();
    setHighlighted(false);
    if (m_tracking) cancelTrackingWithEvent(event);
    m_tracking = false;
    m_touch.reset();
    sendActionsForControlEvents(UIControlEventTouchCancel);
}
