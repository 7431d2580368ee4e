/*
 * Checks editingCommandForKey, which turns a key code and its modifier bits into a text field's
 * editing command or into nothing. One table holds the bound combinations and their unbound
 * neighbours. Modifiers must match exactly: XK_v with KeyCtrl pastes, but adding KeyShift gives no
 * command.
 */
#include "platform/host/key_input.h"
#include "platform/host/text_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

using Command = UITextEditingCommand;
using namespace platform;

TEST(TextKeys, KeysAndModifiersMapToTheFieldsEditingCommands) {
    struct Case {
        int key;
        std::uint16_t modifiers;
        std::optional<Command> command;
    };
    // Shift turns a move into its extending twin, as MoveLeft into ExtendLeft, but it unbinds
    // XK_BackSpace.
    const Case cases[] = {
        {XK_Left, 0, Command::MoveLeft},
        {XK_Right, 0, Command::MoveRight},
        {XK_Left, KeyShift, Command::ExtendLeft},
        {XK_Right, KeyShift, Command::ExtendRight},
        {XK_Home, 0, Command::MoveToBeginning},
        {XK_End, 0, Command::MoveToEnd},
        {XK_Home, KeyShift, Command::ExtendToBeginning},
        {XK_End, KeyShift, Command::ExtendToEnd},
        {XK_BackSpace, 0, Command::DeleteBackward},
        {XK_Delete, 0, Command::DeleteForward},
        {XK_a, KeyCtrl, Command::SelectAll},
        {XK_c, KeyCtrl, Command::Copy},
        {XK_x, KeyCtrl, Command::Cut},
        {XK_v, KeyCtrl, Command::Paste},
        {XK_Return, 0, Command::Return},
        {XK_KP_Enter, 0, Command::Return},
        // Typed text comes as text input, and unbound combinations do nothing.
        {XK_a, 0, std::nullopt},
        {XK_v, 0, std::nullopt},
        {XK_A, KeyCtrl, std::nullopt}, // the window delivers letters lowercase
        {XK_Left, KeyCtrl, std::nullopt},
        {XK_Left, KeyAlt, std::nullopt},
        {XK_Left, KeyShift | KeyAlt, std::nullopt},
        {XK_v, KeyCtrl | KeyShift, std::nullopt},
        {XK_v, KeyCtrl | KeySuper, std::nullopt},
        {XK_a, KeySuper, std::nullopt},
        {XK_BackSpace, KeyShift, std::nullopt},
        {XK_q, KeyCtrl, std::nullopt},
        {XK_Tab, 0, std::nullopt},
        {XK_KP_Left, 0, std::nullopt},
    };
    // The failure label is built from the row, so XK_v with KeyCtrl and KeyShift shows as
    // "Ctrl+Shift+V" instead of two numbers.
    for (const Case& c : cases)
        EXPECT_EQ(editingCommandForKey(c.key, c.modifiers), c.command)
            << keyPressName({c.key, c.modifiers});
}

} // namespace
