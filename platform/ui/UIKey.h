#pragma once

// Keys in the toolkit's own words: which key went down, the modifiers held with it, and whether
// it repeats because it is held. Hosts translate their window system's keys into these; the
// window decides where each goes (UIWindow::sendKey). Typed text is not a key: it arrives as
// text, beside the key that typed it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum UIKeyModifierFlags : std::uint16_t {
    UIKeyModifierShift = 1 << 0,
    UIKeyModifierControl = 1 << 1,
    UIKeyModifierAlternate = 1 << 2,
    UIKeyModifierCommand = 1 << 3, // the Super key
};

// A key. Each printable ASCII key is its own character, a letter in lower case: UIKeyCode('5'),
// UIKeyCode('a'), UIKeyCode(' ') for the space bar. The other keys have names.
enum class UIKeyCode : std::uint16_t {
    Unidentified = 0,
    Space = ' ',
    LeftArrow = 0x100,
    RightArrow,
    UpArrow,
    DownArrow,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    DeleteForward,
    Backspace,
    Return,
    Escape,
    Tab,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadDecimal,
    KeypadEnter,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct UIKey {
    UIKeyCode code = UIKeyCode::Unidentified;
    std::uint16_t modifierFlags = 0; // UIKeyModifierFlags
    bool repeat = false;             // the key is held down

    // The printable character the key stands for: its own for the printable ASCII keys, the
    // digit or point of the keypad's keys. Nothing for the other keys.
    std::optional<char> character() const;
    // Whether this key, pressed, triggers a control whose key equivalent is equivalent: the same
    // key and modifiers, a keypad digit, point or Enter standing for the main keyboard's.
    bool triggers(const UIKey& equivalent) const;
    bool has(UIKeyModifierFlags flag) const { return (modifierFlags & flag) != 0; }

    friend bool operator==(const UIKey&, const UIKey&) = default;
};

namespace platform {

// A key written as people write it, with modifiers ("Shift", "Ctrl" or "Control", "Alt") before
// a "+": "Left", "Shift+Left", "Ctrl+A", "Escape", "Backspace", "Return", "Keypad 5", "F2", "5",
// ".", "+", "Shift++". Key names are read in any case, and a letter means its key whatever its
// case. Nothing for a name no key has. Whether it repeats is not part of its name.
std::optional<UIKey> keyNamed(std::string_view name);
// The name keyNamed reads back: modifiers first ("Shift+Left", "Ctrl+A", "5").
std::string nameOfKey(const UIKey& key);

} // namespace platform
