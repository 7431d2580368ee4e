#pragma once

// The window: the top of a view tree, the size of the phone's screen. Its first subview is the
// root controller's view; presented controllers' views lie above it in presentation order, so
// hit-testing finds the topmost. The host drives it: touches through sendTouch…, and before
// each frame a layout pass (layoutIfNeeded) and then the drawing of its layer.
//
// Input reaches the app only while no presentation, dismissal, push or pop moves (acceptsInput),
// and the window is where that is decided, for every kind of input: a touch that begins while a
// screen moves is dropped for its whole life, a touch already under way is cancelled, and a
// wheel turn is dropped.
//
// A touch that begins inside a scroll view is also shown to it, as a phone's pan gesture sees
// it: when the touch becomes a drag, the scroll view has it to itself and the view it began on
// is told it was cancelled.
//
// Keys, typed text and other input work (an assistive tool's action) are never dropped that way:
// while a transition runs they wait, in order, and are delivered when it has ended, as type-ahead
// works on a desktop.

#include "platform/ui/UIKey.h"
#include "platform/ui/UIView.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class KeyboardFocus;
}

class UIScrollView;
class UITextField;
class UIViewController;
class UIWindowScene;

enum class UIKeyDelivery {
    Taken,   // something acted on the key
    Queued,  // a transition runs: the key waits for its end
    Ignored, // nothing takes the key
};

class UIWindow : public UIView {
    ORVALO_CLASS(UIWindow)
public:
    static constexpr CGSize screenSize{390, 844};

    // Hidden until made visible.
    UIWindow();
    ~UIWindow() override;

    std::shared_ptr<UIViewController> rootViewController() const { return m_rootViewController; }
    // Installs the controller's view filling the window, below anything presented.
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    static std::shared_ptr<UIWindow> keyWindow();

    std::shared_ptr<UIWindowScene> windowScene() const { return m_windowScene.lock(); }
    void setWindowScene(const std::shared_ptr<UIWindowScene>& scene);

    // The controller that receives touches: the top presented one, else the root's visible
    // content (a tab bar controller's selected child, a navigation controller's top), looked
    // into the same way.
    std::shared_ptr<UIViewController> topViewController() const;
    static std::shared_ptr<UIViewController> visibleContent(std::shared_ptr<UIViewController> controller);

    // One touch at a time, in window points. A touch that begins while another is under way
    // cancels the earlier one.
    void sendTouchBegan(CGPoint windowPoint, double timestamp);
    void sendTouchMoved(CGPoint windowPoint, double timestamp);
    void sendTouchEnded(CGPoint windowPoint, double timestamp);
    void sendTouchCancelled(CGPoint windowPoint, double timestamp);
    // A tap a key or an assistive tool makes: a touch that begins and ends at the point, which
    // leaves keyboard focus where it is.
    void sendTap(CGPoint windowPoint, double timestamp);

    // Where a tap lands on the backdrop of the screen that receives touches: the first point, in
    // reading order on a 4-point grid, where hit-testing finds its root view itself. Nothing
    // when subviews cover it all.
    std::optional<CGPoint> backdropPoint();

    // A turn of the mouse wheel with the pointer at windowPoint: scrolls the innermost scroll
    // view under it by dy points. False when nothing scrolled.
    bool sendWheel(CGPoint windowPoint, CGFloat dy);

    // A key from the keyboard. It goes to the text field being edited when one of its editing
    // commands is bound to it (a printable key stops there: its text arrives as text); else to
    // keyboard focus (Tab, Space, Return, the arrows: KeyboardFocus.h); else to the window's own
    // keys: Left and Right step the screen's first slider (in reading order) as a drag by one
    // step would, Escape taps its backdrop, so it closes the screen wherever such a tap does;
    // else it presses the control on the screen on top whose key equivalent it is.
    UIKeyDelivery sendKey(const UIKey& key, double timestamp);
    // Text typed, or an input method's composition so far, for the field being edited. False
    // when no field is being edited.
    bool sendText(const std::string& text);
    bool sendMarkedText(const std::string& text);
    // Input that comes neither as a key nor as a touch, such as an assistive tool's action on an
    // element: done now, or, while a screen moves or keys typed ahead still wait, after them once
    // the screens rest. The work checks that what it acts on is still there.
    void performInput(std::function<void()> work);

    // Whether input may reach the app now: not while a presentation, dismissal, push or pop
    // moves.
    bool acceptsInput() const;

    // The first responder when it is a view in this window. A touch elsewhere does not resign it.
    UIResponder* firstResponder() const;
    // The text field being edited: the first responder, when it is a text field in this window.
    UITextField* editingField() const;
    platform::KeyboardFocus& keyboardFocus() const { return *m_keyboardFocus; }

    // Stops drawing what a presented controller covers entirely (a full-screen presentation
    // that has finished moving) and draws again what is no longer covered.
    void updatePresentationVisibility();

    UIWindow* window() const override { return const_cast<UIWindow*>(this); }
    // The application.
    UIResponder* nextResponder() const override;

private:
    enum class Delivery { Began, Moved, Ended, Cancelled };
    void deliver(Delivery delivery, CGPoint windowPoint, double timestamp);

    // Keys, text and work held while a transition runs.
    struct PendingInput {
        enum class Kind { Key, Text, MarkedText, Work } kind;
        UIKey key;
        std::string text;
        double timestamp = 0;
        std::function<void()> work;
    };
    // Whether input that waits its turn can be delivered now: the screens rest, and what was held
    // before it has been delivered.
    bool takesHeldInputNow();
    UIKeyDelivery hold(PendingInput input);
    void deliverHeldInput();
    bool deliverKey(const UIKey& key, double timestamp);
    bool pressWindowKey(const UIKey& key, double timestamp);
    bool pressKeyEquivalent(const UIKey& key);

    std::shared_ptr<UIViewController> m_rootViewController;
    std::weak_ptr<UIWindowScene> m_windowScene;
    std::shared_ptr<UITouch> m_touch;
    bool m_touchDropped = false;
    std::weak_ptr<UIScrollView> m_touchScrollView; // the one a drag of the touch would scroll
    bool m_touchDragging = false;
    std::vector<std::weak_ptr<UIView>> m_covered;
    std::deque<PendingInput> m_heldInput;
    std::unique_ptr<platform::KeyboardFocus> m_keyboardFocus;
    bool m_observesTransitions = false;
    bool m_tapFromKeyboard = false;
};
