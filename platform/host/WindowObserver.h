#pragma once

// What a person does in the window, told to an observer as the window host hands it to the app:
// flow recording and the inspector listen here. Each call comes before the app sees the input,
// except for keys, which are told with whether something took them (or holds them until a
// transition ends). An observer may take a press or a key for itself, and may show a layer of its
// own above the app's: the host keeps it on top of the window's layers, where no view holds it,
// so hit-testing and accessibility never meet it.

#include "platform/graphics/Geometry.h"
#include "platform/ui/UIKey.h"

#include <cstdint>
#include <memory>
#include <string>

class CALayer;
class UIWindow;

namespace platform {

class WindowObserver {
public:
    virtual ~WindowObserver() = default;

    virtual void touchWillBegin(UIWindow&, CGPoint, double /*time*/) {}
    virtual void touchWillEnd(UIWindow&, CGPoint, double /*time*/, bool /*cancelled*/) {}
    // Text for the focused field, from the keyboard or an input method.
    virtual void textWillBeTyped(UIWindow&, const std::string&, double /*time*/) {}
    virtual void keyWasPressed(UIWindow&, const UIKey&, bool /*taken*/, double /*time*/) {}
    // The window closes (Ctrl+Q, or its close button); the app is still there.
    virtual void windowWillClose(UIWindow&, double /*time*/) {}

    // Whether the pointer's moves without a button held are wanted (pointerMoved).
    virtual bool tracksPointer() const { return false; }
    virtual void pointerMoved(UIWindow&, CGPoint, double /*time*/) {}
    // The primary button goes down with these modifiers (UIKeyModifierFlags); true takes the
    // press, and the drag and release that follow, from the app.
    virtual bool pointerWillPress(UIWindow&, CGPoint, std::uint16_t /*modifiers*/, double /*time*/) {
        return false;
    }
    // A key before the app sees it; true takes it from the app.
    virtual bool keyWillBePressed(UIWindow&, const UIKey&, double /*time*/) { return false; }
    // A layer to show above everything the app shows, in window points; nothing for none.
    virtual std::shared_ptr<CALayer> overlay() { return nullptr; }
};

} // namespace platform
