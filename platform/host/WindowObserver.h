#pragma once

// What a person does in the window, told to an observer as the window host hands it to the app:
// flow recording listens here. Each call comes before the app sees the input, except for keys,
// which are told with whether something took them (or holds them until a transition ends).

#include "platform/graphics/Geometry.h"
#include "platform/ui/UIKey.h"

#include <string>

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
};

} // namespace platform
