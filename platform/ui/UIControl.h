#pragma once

#include "platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using UIControlState = std::uint32_t;
enum : UIControlState {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

using UIControlEvents = std::uint32_t;
enum : UIControlEvents {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventPrimaryActionTriggered = 1 << 13,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEditingEvents = 0x000F0000,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

enum class UIControlContentHorizontalAlignment {
    Center = 0,
    Left = 1,
    Right = 2,
    Fill = 3,
    Leading = 4,
    Trailing = 5
};

// One target–action pair. A pair added without a target sends its action up the responder
// chain from the control.
struct UIControlTargetAction {
    std::weak_ptr<NSObject> target;
    bool toResponderChain = false;
    std::string selector;
    UIControlEvents events = 0;
};

// A view that the user operates: it tracks a touch (highlighted while the finger is on it) and
// sends actions, by selector name, to its targets when control events happen.
class UIControl : public UIView {
    ORVALO_CLASS(UIControl)
public:
    UIControl() = default;
    explicit UIControl(const CGRect& frame);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    UIControlState state() const;

    // Where a control places its content (a button's image and title) across its width.
    UIControlContentHorizontalAlignment contentHorizontalAlignment() const {
        return m_contentHorizontalAlignment;
    }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment);

    // Adding a pair that is already there only adds the events.
    void addTarget(std::weak_ptr<NSObject> target, std::string selector, UIControlEvents events);
    // A null target removes the responder-chain pairs; an empty selector matches every selector.
    void removeTarget(const std::shared_ptr<NSObject>& target, std::string_view selector,
                      UIControlEvents events);
    // The live targets, without the responder-chain pairs.
    std::vector<std::shared_ptr<NSObject>> allTargets() const;
    // The selectors sent to target (null: up the responder chain) for any of events.
    std::vector<std::string> actionsForTarget(const std::shared_ptr<NSObject>& target,
                                              UIControlEvents events) const;
    UIControlEvents allControlEvents() const;
    const std::vector<UIControlTargetAction>& allActions() const { return m_actions; }
    // Whether any pair sends selector (with or without its colon), for any event.
    bool sendsAction(std::string_view selector) const;

    void sendActionsForControlEvents(UIControlEvents events);
    // Invokes the action registered under selector on target or, when target is null, on the
    // first responder from this control up the chain that has it. A target without that action
    // is a programming error and stops the process.
    void sendAction(std::string_view selector, const std::shared_ptr<NSObject>& target);

    // Told of every action a control sends, just before its receiver acts on it: for tools that
    // watch what a person presses (the monkey's checks). One observer at a time; none clears it.
    using ActionObserver =
        std::function<void(const UIControl& sender, std::string_view selector, const NSObject& receiver)>;
    static void setActionObserver(ActionObserver observer);

    // Touch tracking, as the touch methods drive it. Returning false from begin or continue
    // ends the tracking.
    virtual bool beginTrackingWithTouch(const UITouch& touch, const UIEvent* event);
    virtual bool continueTrackingWithTouch(const UITouch& touch, const UIEvent* event);
    virtual void endTrackingWithTouch(const UITouch* touch, const UIEvent* event);
    virtual void cancelTrackingWithEvent(const UIEvent* event);

    // A press without a finger: the control shows highlighted for pressDuration and sends what
    // a tap does (touch down, then touch up inside). Nothing while disabled, or when a finger
    // could not press it now (off screen, or while a screen moves).
    bool accessibilityActivate() override;
    static constexpr double pressDuration = 0.12;

    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;

protected:
    // After enabled, selected or highlighted changes.
    virtual void stateDidChange() { setNeedsDisplay(); }

private:
    const UITouch* trackedTouch(const UITouchSet& touches) const;

    std::vector<UIControlTargetAction> m_actions;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    UIControlContentHorizontalAlignment m_contentHorizontalAlignment =
        UIControlContentHorizontalAlignment::Center;
    std::weak_ptr<UITouch> m_touch;
};
