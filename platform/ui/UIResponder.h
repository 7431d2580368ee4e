#pragma once

// Responders and the responder chain. A touch is delivered to the view that hit-testing
// finds; what a responder does not handle goes to its next responder: a view's controller
// when it is the controller's root view, else its superview; a controller's root view's
// superview, or the controller that presented it; then the window and the application.

#include "platform/ui/NSObject.h"
#include "platform/ui/UIEvent.h"

#include <memory>

class UIResponder : public NSObject {
    ORVALO_CLASS(UIResponder)
public:
    UIResponder() = default;
    ~UIResponder() override;

    virtual UIResponder* nextResponder() const { return nullptr; }

    // The defaults hand the touches to the next responder.
    virtual void touchesBegan(const UITouchSet& touches, const UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, const UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, const UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, const UIEvent* event);

    // There is one first responder in the process: the one that the keyboard types into.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static UIResponder* currentFirstResponder();
};
