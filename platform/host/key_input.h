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

// The modifiers held with a key. Left and right keys of a kind set the same bit; Caps Lock and
// Num Lock are never set.
enum KeyModifier : std::uint16_t { KeyShift = 1, KeyCtrl = 2, KeyAlt = 4, KeySuper = 8 };

struct KeyPress {
    int keyCode = 0;             // an X keysym; letters always lowercase (XK_a, never XK_A)
    std::uint16_t modifiers = 0; // KeyModifier bits
    bool repeat = false;         // the key is held down
};

// A key written as people write it, with modifiers ("Shift", "Ctrl" or "Control", "Alt") before
// a "+": "Left", "Shift+Left", "Ctrl+A", "Escape", "Backspace", "Return", "Keypad 5", "F2", "5",
// ".", "+", "Shift++". Key names are read in any case, and a letter means its key whatever its
// case. Nothing for a name no key has.
std::optional<KeyPress> keyPressNamed(std::string_view name);
// The name keyPressNamed reads back: modifiers first ("Shift+Left", "Ctrl+A", "5"); "Unknown"
// for a key that has no name.
std::string keyPressName(const KeyPress& key);

// Delivers the key to the app; returns whether something took it. Ctrl+Q, which quits the
// window, is the window host's own.
bool deliverKeyPress(UIWindow& window, const KeyPress& key, double timestamp);

} // namespace platform
