/*
 * Reads key names such as "Ctrl+Shift+A" into a key with modifiers, writes them back, and decides
 * whether one key press stands for another. Two tables hold the modifier and key names; a
 * printable character outside them is its own name, its code being its ASCII value with letters in
 * lower case. Matching and character lookup first fold keypad keys into their main-keyboard
 * equivalents, while naming keeps the two apart.
 */
#include "platform/ui/UIKey.h"

namespace {

bool isPrintableAscii(int c) {
    return c >= 0x20 && c <= 0x7e;
}

// ASCII letters only, so the result does not depend on the locale.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The main keyboard's key for a keypad key that has one.
UIKeyCode mainKeyFor(UIKeyCode code) {
    // Relies on Keypad0 to Keypad9 being consecutive and in digit order: Keypad7 is 7 past
    // Keypad0, which gives '0' + 7 = '7'.
    if (code >= UIKeyCode::Keypad0 && code <= UIKeyCode::Keypad9)
        return static_cast<UIKeyCode>('0' + (static_cast<int>(code) - static_cast<int>(UIKeyCode::Keypad0)));
    if (code == UIKeyCode::KeypadDecimal) return static_cast<UIKeyCode>('.');
    if (code == UIKeyCode::KeypadEnter) return UIKeyCode::Return;
    return code;
}

struct ModifierName {
    std::string_view name;
    std::uint16_t flag;
};

// Both "Ctrl" and "Control" are read, but nameOfKey writes "Ctrl". These names are matched with
// their case, unlike key names.
constexpr ModifierName kModifiers[] = {{"Shift", UIKeyModifierShift},
                                       {"Ctrl", UIKeyModifierControl},
                                       {"Control", UIKeyModifierControl},
                                       {"Alt", UIKeyModifierAlternate}};

struct KeyName {
    std::string_view name;
    UIKeyCode code;
};

// The keys that have a name of their own; a printable ASCII character names its own key.
constexpr KeyName kKeyNames[] = {
    {"Left", UIKeyCode::LeftArrow},
    {"Right", UIKeyCode::RightArrow},
    {"Up", UIKeyCode::UpArrow},
    {"Down", UIKeyCode::DownArrow},
    {"Home", UIKeyCode::Home},
    {"End", UIKeyCode::End},
    {"PageUp", UIKeyCode::PageUp},
    {"PageDown", UIKeyCode::PageDown},
    {"Insert", UIKeyCode::Insert},
    {"Delete", UIKeyCode::DeleteForward},
    {"Backspace", UIKeyCode::Backspace},
    {"Return", UIKeyCode::Return},
    {"Escape", UIKeyCode::Escape},
    {"Tab", UIKeyCode::Tab},
    {"Space", UIKeyCode::Space},
    {"Keypad 0", UIKeyCode::Keypad0},
    {"Keypad 1", UIKeyCode::Keypad1},
    {"Keypad 2", UIKeyCode::Keypad2},
    {"Keypad 3", UIKeyCode::Keypad3},
    {"Keypad 4", UIKeyCode::Keypad4},
    {"Keypad 5", UIKeyCode::Keypad5},
    {"Keypad 6", UIKeyCode::Keypad6},
    {"Keypad 7", UIKeyCode::Keypad7},
    {"Keypad 8", UIKeyCode::Keypad8},
    {"Keypad 9", UIKeyCode::Keypad9},
    {"Keypad .", UIKeyCode::KeypadDecimal},
    {"Keypad Enter", UIKeyCode::KeypadEnter},
    {"F1", UIKeyCode::F1},
    {"F2", UIKeyCode::F2},
    {"F3", UIKeyCode::F3},
    {"F4", UIKeyCode::F4},
    {"F5", UIKeyCode::F5},
    {"F6", UIKeyCode::F6},
    {"F7", UIKeyCode::F7},
    {"F8", UIKeyCode::F8},
    {"F9", UIKeyCode::F9},
    {"F10", UIKeyCode::F10},
    {"F11", UIKeyCode::F11},
    {"F12", UIKeyCode::F12},
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i])) return false;
    return true;
}

} // namespace

std::optional<char> UIKey::character() const {
    // Modifiers play no part: Shift with the A key still gives 'a'. A key with no printable code
    // gives nothing.
    int main = static_cast<int>(mainKeyFor(code));
    if (!isPrintableAscii(main)) return std::nullopt;
    return static_cast<char>(main);
}

bool UIKey::triggers(const UIKey& equivalent) const {
    // Keypad Enter triggers a Return equivalent, and Keypad 5 triggers '5'. The modifiers must be
    // equal, so an extra Shift prevents the match.
    return mainKeyFor(code) == mainKeyFor(equivalent.code) && modifierFlags == equivalent.modifierFlags;
}

namespace platform {

std::optional<UIKey> keyNamed(std::string_view name) {
    UIKey key;
    // "+" alone, or as the last character after another "+", is the plus key itself.
    for (std::size_t plus = name.find('+'); plus != std::string_view::npos && plus + 1 < name.size();
         plus = name.find('+')) {
        // Each pass strips one modifier from the front. "Ctrl++" loses "Ctrl+" and leaves "+",
        // which ends the loop as the key. "+a" fails, because the empty text before its plus names
        // no modifier.
        std::string_view modifier = name.substr(0, plus);
        const ModifierName* known = nullptr;
        for (const ModifierName& candidate : kModifiers)
            if (candidate.name == modifier) known = &candidate;
        if (!known) return std::nullopt;
        key.modifierFlags |= known->flag;
        name.remove_prefix(plus + 1);
    }
    for (const KeyName& named : kKeyNames) {
        if (sameIgnoringCase(named.name, name)) {
            key.code = named.code;
            return key;
        }
    }
    // What is left must be one printable character; an empty name, or one ending in a modifier and
    // its plus such as "Ctrl+", gives nothing.
    if (name.size() != 1 || !isPrintableAscii(static_cast<unsigned char>(name[0]))) return std::nullopt;
    // "A" and "a" name the same key, and a capital does not add Shift.
    key.code = static_cast<UIKeyCode>(lowered(name[0]));
    return key;
}

std::string nameOfKey(const UIKey& key) {
    std::string name;
    // The order is fixed, whatever order the modifiers were read in: "Shift+Ctrl+a" comes back as
    // "Ctrl+Shift+A".
    if (key.has(UIKeyModifierControl)) name += "Ctrl+";
    if (key.has(UIKeyModifierAlternate)) name += "Alt+";
    if (key.has(UIKeyModifierShift)) name += "Shift+";
    for (const KeyName& named : kKeyNames)
        if (named.code == key.code) return name + std::string(named.name);
    int code = static_cast<int>(key.code);
    // "Unknown" is for display only; keyNamed does not read it back.
    if (!isPrintableAscii(code)) return name + "Unknown";
    char c = static_cast<char>(code);
    // Letters are shown as capitals, and keyNamed lowers them again, so the written name still
    // leads to the same key.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name + c;
}

} // namespace platform
