#pragma once

// Keys as the window maps them, shared by the window host and by flows that press keys: a key
// with its modifiers goes to the focused text field as an editing command (text_keys.h), else
// to the window's own keys (the arrows step a slider, Escape taps a backdrop), else to the
// keypad key of the same meaning (keypad_keys.h). Typed text is not a key: it arrives as text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class UIWindow;

namespace platform {

struct KeyPress {
    int keyCode = 0;             // an SDL key code
    std::uint16_t modifiers = 0; // SDL modifier bits
    bool repeat = false;         // the key is held down
};

// A key written as people write it, with modifiers before a "+": "Left", "Shift+Left",
// "Ctrl+A", "Escape", "Backspace", "Return", "5", ".". Nothing for a name no key has.
std::optional<KeyPress> keyPressNamed(std::string_view name);
// The name keyPressNamed reads back: modifiers first ("Shift+Left", "Ctrl+A", "5").
std::string keyPressName(const KeyPress& key);

// Delivers the key to the app; returns whether something took it. Ctrl+Q, which quits the
// window, is the window host's own.
bool deliverKeyPress(UIWindow& window, const KeyPress& key, double timestamp);

} // namespace platform
