/*
 * Turns key presses into names and back, and routes a live press to the part of a window that
 * should act on it. Both naming directions share one key table and treat other printable ASCII
 * characters by their codes, so a key named by one is found by the other. Delivery tries the
 * focused text field, then the window's own keys, then the keypad, and the first that applies
 * settles the result.
 */
#include "platform/host/key_input.h"

#include "platform/host/keypad_keys.h"
#include "platform/host/text_keys.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"

#include <X11/keysym.h>

namespace platform {

namespace {

// Keys that the window itself handles when no text field takes them.
std::optional<UIKeyboardKey> windowKeyForKey(int key) {
    switch (key) {
    case XK_Left:
        return UIKeyboardKey::LeftArrow;
    case XK_Right:
        return UIKeyboardKey::RightArrow;
    case XK_Escape:
        return UIKeyboardKey::Escape;
    default:
        return std::nullopt;
    }
}

struct ModifierName {
    std::string_view name;
    std::uint16_t bits;
};

// These names match by exact case, unlike key names. Ctrl and Control set the same bit.
constexpr ModifierName kModifiers[] = {
    {"Shift", KeyShift}, {"Ctrl", KeyCtrl}, {"Control", KeyCtrl}, {"Alt", KeyAlt}};

struct KeyName {
    std::string_view name;
    int keysym;
};

// The keys that have a name of their own. A printable ASCII character names its own key
// besides these (keysymForCharacter).
constexpr KeyName kKeyNames[] = {
    {"Left", XK_Left},         {"Right", XK_Right},         {"Up", XK_Up},
    {"Down", XK_Down},         {"Home", XK_Home},           {"End", XK_End},
    {"PageUp", XK_Page_Up},    {"PageDown", XK_Page_Down},  {"Insert", XK_Insert},
    {"Delete", XK_Delete},     {"Backspace", XK_BackSpace}, {"Return", XK_Return},
    {"Escape", XK_Escape},     {"Tab", XK_Tab},             {"Space", XK_space},
    {"Keypad 0", XK_KP_0},     {"Keypad 1", XK_KP_1},       {"Keypad 2", XK_KP_2},
    {"Keypad 3", XK_KP_3},     {"Keypad 4", XK_KP_4},       {"Keypad 5", XK_KP_5},
    {"Keypad 6", XK_KP_6},     {"Keypad 7", XK_KP_7},       {"Keypad 8", XK_KP_8},
    {"Keypad 9", XK_KP_9},     {"Keypad .", XK_KP_Decimal}, {"Keypad Enter", XK_KP_Enter},
    {"F1", XK_F1},             {"F2", XK_F2},               {"F3", XK_F3},
    {"F4", XK_F4},             {"F5", XK_F5},               {"F6", XK_F6},
    {"F7", XK_F7},             {"F8", XK_F8},               {"F9", XK_F9},
    {"F10", XK_F10},           {"F11", XK_F11},             {"F12", XK_F12},
};

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i])) return false;
    return true;
}

bool isPrintableAscii(int c) { return c >= 0x20 && c <= 0x7e; }

// The keysym of a printable ASCII character is its code; a letter's key is its lowercase one.
std::optional<int> keysymForCharacter(std::string_view name) {
    if (name.size() != 1 || !isPrintableAscii(static_cast<unsigned char>(name[0]))) return std::nullopt;
    // "A" and "a" both give 0x61, so a capital letter does not imply Shift.
    return lowered(name[0]);
}

} // namespace

// Modifiers are peeled off the front while a "+" has something after it: "Ctrl++" sets KeyCtrl and
// leaves "+", while "Ctrl+" stays whole, matches no key and gives nothing.
std::optional<KeyPress> keyPressNamed(std::string_view name) {
    KeyPress press;
    // "+" alone, or as the last character after another "+", is the plus key itself.
    for (std::size_t plus = name.find('+'); plus != std::string_view::npos && plus + 1 < name.size();
         plus = name.find('+')) {
        std::string_view modifier = name.substr(0, plus);
        const ModifierName* known = nullptr;
        for (const ModifierName& candidate : kModifiers)
            if (candidate.name == modifier) known = &candidate;
        // One unknown prefix rejects the whole name; "++" fails here, since its first modifier is
        // empty.
        if (!known) return std::nullopt;
        press.modifiers |= known->bits;
        name.remove_prefix(plus + 1);
    }
    for (const KeyName& key : kKeyNames) {
        if (sameIgnoringCase(key.name, name)) {
            press.keyCode = key.keysym;
            return press;
        }
    }
    auto keysym = keysymForCharacter(name);
    if (!keysym) return std::nullopt;
    press.keyCode = *keysym;
    return press;
}

std::string keyPressName(const KeyPress& key) {
    std::string name;
    if (key.modifiers & KeyCtrl) name += "Ctrl+";
    if (key.modifiers & KeyAlt) name += "Alt+";
    if (key.modifiers & KeyShift) name += "Shift+";
    // The table is searched before the printable check because XK_space is also ASCII 0x20: it
    // must come out as "Space", not as a blank.
    for (const KeyName& named : kKeyNames)
        if (named.keysym == key.keyCode) return name + std::string(named.name);
    // Past this check the code fits in a char. "Unknown" is no key name, so keyPressNamed does not
    // read it back.
    if (!isPrintableAscii(key.keyCode)) return name + "Unknown";
    char c = static_cast<char>(key.keyCode);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name + c;
}

bool deliverKeyPress(UIWindow& window, const KeyPress& key, double timestamp) {
    if (!window.acceptsInput()) return false;
    // A focused text field keeps the keyboard to itself: a key with no editing command returns
    // false here and goes no further, so a digit typed into the field does not also press a keypad
    // button.
    if (auto* field = dynamic_cast<UITextField*>(window.firstResponder())) {
        auto command = editingCommandForKey(key.keyCode, key.modifiers);
        if (command) field->performEditingCommand(*command);
        return command.has_value();
    }
    if (auto windowKey = windowKeyForKey(key.keyCode)) {
        // Held, the arrows go on stepping; Escape closes one screen per press.
        if (*windowKey == UIKeyboardKey::Escape && key.repeat) return false;
        return window.pressKey(*windowKey, timestamp);
    }
    // A held key presses its keypad button once, and combinations with Ctrl, Alt or Super are left
    // unhandled; Shift alone is let through.
    if (key.repeat || (key.modifiers & (KeyCtrl | KeyAlt | KeySuper))) return false;
    return pressKeypadKey(window, keypadTagForKey(key.keyCode));
}

} // namespace platform
