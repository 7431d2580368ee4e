/*
 * Turns a key press into a text field's editing command by searching a constant table. Presses
 * with Alternate or Command are turned away first; the rest must match a row in both key code and
 * Shift and Control state, so a press without a row yields nothing.
 */
#include "platform/ui/text_keys.h"

namespace platform {

namespace {

constexpr std::uint16_t Plain = 0;
constexpr std::uint16_t Shift = UIKeyModifierShift;
constexpr std::uint16_t Ctrl = UIKeyModifierControl;

struct Binding {
    UIKeyCode key;
    std::uint16_t modifiers;
    UITextEditingCommand command;
};

using Command = UITextEditingCommand;

constexpr UIKeyCode letter(char c) {
    return static_cast<UIKeyCode>(c);
}

// The search returns the first match, so a pair of key and modifiers should stand here only once.
constexpr Binding kBindings[] = {
    {UIKeyCode::LeftArrow, Plain, Command::MoveLeft},
    {UIKeyCode::RightArrow, Plain, Command::MoveRight},
    {UIKeyCode::Home, Plain, Command::MoveToBeginning},
    {UIKeyCode::End, Plain, Command::MoveToEnd},
    {UIKeyCode::LeftArrow, Shift, Command::ExtendLeft},
    {UIKeyCode::RightArrow, Shift, Command::ExtendRight},
    {UIKeyCode::Home, Shift, Command::ExtendToBeginning},
    {UIKeyCode::End, Shift, Command::ExtendToEnd},
    {UIKeyCode::Backspace, Plain, Command::DeleteBackward},
    {UIKeyCode::DeleteForward, Plain, Command::DeleteForward},
    {letter('a'), Ctrl, Command::SelectAll},
    {letter('c'), Ctrl, Command::Copy},
    {letter('x'), Ctrl, Command::Cut},
    {letter('v'), Ctrl, Command::Paste},
    {UIKeyCode::Return, Plain, Command::Return},
    {UIKeyCode::KeypadEnter, Plain, Command::Return},
};

} // namespace

std::optional<UITextEditingCommand> editingCommandForKey(const UIKey& key) {
    if (key.has(UIKeyModifierAlternate) || key.has(UIKeyModifierCommand)) return std::nullopt;
    // Keeps just the two modifiers the table uses, so other flag bits cannot spoil the equality
    // test below. The match is exact: Control+A selects all, while Control+Shift+A finds no row.
    std::uint16_t held = key.modifierFlags & (UIKeyModifierShift | UIKeyModifierControl);
    for (const Binding& binding : kBindings)
        if (binding.key == key.code && binding.modifiers == held) return binding.command;
    return std::nullopt;
}

} // namespace platform
