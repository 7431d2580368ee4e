#pragma once

// A top-level window on an X server, through Xlib: a strip of the window's width, as many rows
// tall as the host asks, that it draws a band of the window into and uploads through shared
// memory (the server keeps what the window shows, so no buffer of its whole size is kept here), the server's
// input turned into plain events, text from the keyboard through the user's input method (opened after the
// first frame, so that reading its compose tables does not delay it), and the CLIPBOARD selection. Nothing of
// Xlib shows here, so its macros stay out of the code that uses the window.

#include "platform/ui/UIKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

namespace platform {

struct WindowEvent {
    enum class Type {
        Close,       // the window manager's close button
        Exposed,     // a part of the window lost its pixels: draw it again
        Resized,     // the window has a new size: take a new buffer
        FocusLost,   // the keyboard went elsewhere (a press in progress ends)
        KeyDown,     // key: a key went down (repeat set while it is held)
        Text,        // text: typed text, after the key that typed it
        Composition, // text: an input method's composition so far (empty when it ends)
        Wheel,       // x, y, wheel: notches, positive away from the user
        ButtonDown,  // x, y, modifiers: the primary button
        Motion,      // x, y: the pointer moved with the primary button held
        Hover,       // x, y: the pointer moved with no button held (when the pointer is tracked)
        ButtonUp,    // x, y: the primary button
    };
    Type type = Type::Exposed;
    int x = 0, y = 0;
    double wheel = 0;
    std::uint16_t modifiers = 0; // UIKeyModifierFlags held with a button
    UIKey key;
    std::string text;
};

// Where the host draws: 32-bit pixels, red in bits 16–23, green 8–15, blue 0–7.
struct WindowBuffer {
    std::uint8_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class X11Window {
public:
    // Connects to the display that DISPLAY names; nothing, with the reason, when it cannot.
    static std::unique_ptr<X11Window> connect(std::string& error);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // The screen's size less what panels keep for themselves, in pixels.
    PixelRect usableArea() const;
    // The screen's refresh rate, or nothing when the server does not say.
    std::optional<double> refreshRate() const;
    // The desktop's text density from the X resource Xft.dpi, or nothing when it sets none.
    std::optional<double> xftDpi() const;

    // Opens the window centred in the usable area, which the user may resize down to the
    // minimum; false, with the reason, when it cannot.
    bool create(int width, int height, int minimumWidth, int minimumHeight, const std::string& title,
                std::string& error);
    // Whether the server shows the window (it has been mapped and exposed): uploads before then
    // are not seen.
    bool isShown() const;
    // The window's present size in pixels.
    PixelRect size() const;
    // A strip as wide as the window and at most rows tall (made anew after a resize), once the
    // server has read what was last uploaded from it. Its pixels are whatever was drawn last.
    WindowBuffer strip(int rows);
    // Shows these rectangles of the window, drawn into the strip with its first row at the
    // window's row top; the strip is read by the server after this returns.
    void upload(const std::vector<PixelRect>& rects, int top);

    // Waits up to timeout seconds (forever when negative) for input, or for one of the other
    // descriptors watched to be ready (their revents say which), then hands every event that has
    // arrived to the handler, which returns false to stop handing more. Returns whether any
    // event came.
    bool waitForEvents(double timeout, const std::function<bool(const WindowEvent&)>& handler,
                       std::vector<pollfd>* alsoWatched = nullptr);
    // Where the window's top left corner is on the screen, in pixels.
    PixelRect frameOnScreen() const;

    // Whether the pointer's moves with no button held come as Hover events.
    void trackPointer(bool tracks);

    // Opens the user's input method for typed text and compositions; until then keys type what
    // the keyboard map says.
    void openInputMethod();
    // Where a composition is being typed, in window pixels, for the input method's candidates.
    void setCompositionArea(const PixelRect& rect);

    std::optional<std::string> clipboardText();
    void setClipboardText(const std::string& text);

    // What the window keeps of its connection; opaque outside X11Window.cpp.
    struct State;

private:
    explicit X11Window(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace platform
