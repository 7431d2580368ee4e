#pragma once

// The window's elements published to assistive tools over AT-SPI, the desktop's accessibility
// bus: ATK objects over the accessibility tree (platform/ui/accessibility_tree.h), handed to the
// bus by the atk-bridge adaptor. The application "Orvalo" holds one frame, whose children are
// the elements of the screen on top in reading order, and a page tab list for the tab bar.
// Each kind of element offers only the interfaces that apply to it: every one a place on the
// screen; buttons, tabs, rows that can be chosen and fields a click, which does what a tap does;
// a slider its value in its range, which set drags it there; a field its text, read by
// characters, words or whole, with where each character is drawn and its selection, and edited
// through its delegate and its own commands. An element's value that no interface carries (the
// balance on a tab) is its description, before its hint.
// Focus, name, value and text changes, and screens presented and dismissed, are sent as events;
// a screen that comes to the top takes assistive tools' focus to its first element.
//
// libatk is linked in; the adaptor is loaded, and its bus connected, only when the desktop has an
// accessibility bus. It talks on GLib's main context, which the host's loop waits on beside the
// window's input.

#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <poll.h>
#include <vector>

class UIWindow;

namespace platform {

class AtspiBridge {
public:
    struct Hooks {
        std::function<std::shared_ptr<UIWindow>()> window;
        // A rectangle in window points as the screen shows it, in screen pixels.
        std::function<CGRect(const CGRect&)> toScreen;
    };

    // Publishes the app, or gives nothing when no accessibility bus can be reached.
    static std::unique_ptr<AtspiBridge> start(Hooks hooks);
    ~AtspiBridge();
    AtspiBridge(const AtspiBridge&) = delete;
    AtspiBridge& operator=(const AtspiBridge&) = delete;

    // Brings the published tree up to what the window shows, sending what changed.
    void refresh();

    // The host's wait: what to watch besides its own input, and how long at most to wait (in
    // seconds, negative for no limit), then the work of what woke.
    void prepareWait(std::vector<pollfd>& watched, double& timeout);
    void dispatch(const std::vector<pollfd>& watched);

    struct Impl;

private:
    explicit AtspiBridge(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
