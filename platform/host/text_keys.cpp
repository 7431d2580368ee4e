#include "platform/host/text_keys.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>

namespace platform {

namespace {

enum Modifiers : unsigned { Plain = 0, Shift = 1, Ctrl = 2, Other = 4 };

struct Binding {
    SDL_Keycode key;
    unsigned modifiers;
    UITextEditingCommand command;
};

using Command = UITextEditingCommand;

constexpr Binding kBindings[] = {
    {SDLK_LEFT, Plain, Command::MoveLeft},
    {SDLK_RIGHT, Plain, Command::MoveRight},
    {SDLK_HOME, Plain, Command::MoveToBeginning},
    {SDLK_END, Plain, Command::MoveToEnd},
    {SDLK_LEFT, Shift, Command::ExtendLeft},
    {SDLK_RIGHT, Shift, Command::ExtendRight},
    {SDLK_HOME, Shift, Command::ExtendToBeginning},
    {SDLK_END, Shift, Command::ExtendToEnd},
    {SDLK_BACKSPACE, Plain, Command::DeleteBackward},
    {SDLK_DELETE, Plain, Command::DeleteForward},
    {SDLK_a, Ctrl, Command::SelectAll},
    {SDLK_c, Ctrl, Command::Copy},
    {SDLK_x, Ctrl, Command::Cut},
    {SDLK_v, Ctrl, Command::Paste},
    {SDLK_RETURN, Plain, Command::Return},
    {SDLK_KP_ENTER, Plain, Command::Return},
};

unsigned normalised(std::uint16_t modifiers) {
    unsigned result = Plain;
    if (modifiers & KMOD_SHIFT) result |= Shift;
    if (modifiers & KMOD_CTRL) result |= Ctrl;
    if (modifiers & (KMOD_ALT | KMOD_GUI)) result |= Other;
    return result;
}

} // namespace

std::optional<UITextEditingCommand> editingCommandForKey(int keyCode, std::uint16_t modifiers) {
    unsigned held = normalised(modifiers);
    for (const Binding& binding : kBindings)
        if (binding.key == keyCode && binding.modifiers == held) return binding.command;
    return std::nullopt;
}

} // namespace platform
