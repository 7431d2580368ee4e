/*
 * Finds the editing command for a key in one constant table. A row matches only when the keysym
 * and the exact Shift and Ctrl state both agree, so a combination that no row lists is left
 * unbound. An empty result tells the caller that the key is not an editing command.
 */
#include "platform/host/text_keys.h"

#include "platform/host/key_input.h"

#include <X11/keysym.h>

namespace platform {

namespace {

constexpr std::uint16_t Plain = 0;

struct Binding {
    int key;
    std::uint16_t modifiers;
    UITextEditingCommand command;
};

using Command = UITextEditingCommand;

constexpr Binding kBindings[] = {
    {XK_Left, Plain, Command::MoveLeft},
    {XK_Right, Plain, Command::MoveRight},
    {XK_Home, Plain, Command::MoveToBeginning},
    {XK_End, Plain, Command::MoveToEnd},
    {XK_Left, KeyShift, Command::ExtendLeft},
    {XK_Right, KeyShift, Command::ExtendRight},
    {XK_Home, KeyShift, Command::ExtendToBeginning},
    {XK_End, KeyShift, Command::ExtendToEnd},
    {XK_BackSpace, Plain, Command::DeleteBackward},
    {XK_Delete, Plain, Command::DeleteForward},
    {XK_a, KeyCtrl, Command::SelectAll},
    {XK_c, KeyCtrl, Command::Copy},
    {XK_x, KeyCtrl, Command::Cut},
    {XK_v, KeyCtrl, Command::Paste},
    {XK_Return, Plain, Command::Return},
    {XK_KP_Enter, Plain, Command::Return},
};

} // namespace

std::optional<UITextEditingCommand> editingCommandForKey(int keyCode, std::uint16_t modifiers) {
    if (modifiers & (KeyAlt | KeySuper)) return std::nullopt;
    // Ctrl+Shift+A gives 3 here (KeyShift 1 and KeyCtrl 2), while the XK_a row wants 2, so nothing
    // matches.
    std::uint16_t held = modifiers & (KeyShift | KeyCtrl);
    for (const Binding& binding : kBindings)
        if (binding.key == keyCode && binding.modifiers == held) return binding.command;
    return std::nullopt;
}

} // namespace platform
