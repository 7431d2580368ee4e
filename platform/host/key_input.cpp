#include "platform/host/key_input.h"

#include "platform/host/keypad_keys.h"
#include "platform/host/text_keys.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>

namespace platform {

namespace {

// Keys that the window itself handles when no text field takes them.
std::optional<UIKeyboardKey> windowKeyForKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT:
        return UIKeyboardKey::LeftArrow;
    case SDLK_RIGHT:
        return UIKeyboardKey::RightArrow;
    case SDLK_ESCAPE:
        return UIKeyboardKey::Escape;
    default:
        return std::nullopt;
    }
}

struct ModifierName {
    std::string_view name;
    std::uint16_t bits;
};

constexpr ModifierName kModifiers[] = {
    {"Shift", KMOD_LSHIFT}, {"Ctrl", KMOD_LCTRL}, {"Control", KMOD_LCTRL}, {"Alt", KMOD_LALT}};

} // namespace

std::optional<KeyPress> keyPressNamed(std::string_view name) {
    KeyPress press;
    // "+" alone, or as the last character after another "+", is the plus key itself.
    for (std::size_t plus = name.find('+'); plus != std::string_view::npos && plus + 1 < name.size();
         plus = name.find('+')) {
        std::string_view modifier = name.substr(0, plus);
        const ModifierName* known = nullptr;
        for (const ModifierName& candidate : kModifiers)
            if (candidate.name == modifier) known = &candidate;
        if (!known) return std::nullopt;
        press.modifiers |= known->bits;
        name.remove_prefix(plus + 1);
    }
    if (name.empty()) return std::nullopt;
    press.keyCode = SDL_GetKeyFromName(std::string(name).c_str());
    if (press.keyCode == SDLK_UNKNOWN) return std::nullopt;
    return press;
}

std::string keyPressName(const KeyPress& key) {
    std::string name;
    if (key.modifiers & KMOD_CTRL) name += "Ctrl+";
    if (key.modifiers & KMOD_ALT) name += "Alt+";
    if (key.modifiers & KMOD_SHIFT) name += "Shift+";
    return name + SDL_GetKeyName(key.keyCode);
}

bool deliverKeyPress(UIWindow& window, const KeyPress& key, double timestamp) {
    if (!window.acceptsInput()) return false;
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
    if (key.repeat || (key.modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) return false;
    return pressKeypadKey(window, keypadTagForKey(key.keyCode));
}

} // namespace platform
