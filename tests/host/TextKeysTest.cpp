#include "platform/host/text_keys.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>
#include <gtest/gtest.h>

namespace {

using Command = UITextEditingCommand;

TEST(TextKeys, KeysAndModifiersMapToTheFieldsEditingCommands) {
    struct Case {
        SDL_Keycode key;
        std::uint16_t modifiers;
        std::optional<Command> command;
    };
    const Case cases[] = {
        {SDLK_LEFT, KMOD_NONE, Command::MoveLeft},
        {SDLK_RIGHT, KMOD_NONE, Command::MoveRight},
        {SDLK_LEFT, KMOD_LSHIFT, Command::ExtendLeft},
        {SDLK_RIGHT, KMOD_RSHIFT, Command::ExtendRight},
        {SDLK_HOME, KMOD_NONE, Command::MoveToBeginning},
        {SDLK_END, KMOD_NONE, Command::MoveToEnd},
        {SDLK_HOME, KMOD_SHIFT, Command::ExtendToBeginning},
        {SDLK_END, KMOD_LSHIFT, Command::ExtendToEnd},
        {SDLK_BACKSPACE, KMOD_NONE, Command::DeleteBackward},
        {SDLK_DELETE, KMOD_NONE, Command::DeleteForward},
        {SDLK_a, KMOD_LCTRL, Command::SelectAll},
        {SDLK_c, KMOD_RCTRL, Command::Copy},
        {SDLK_x, KMOD_LCTRL, Command::Cut},
        {SDLK_v, KMOD_LCTRL, Command::Paste},
        {SDLK_RETURN, KMOD_NONE, Command::Return},
        {SDLK_KP_ENTER, KMOD_NONE, Command::Return},
        // Lock keys change nothing.
        {SDLK_LEFT, KMOD_NUM | KMOD_CAPS, Command::MoveLeft},
        {SDLK_v, KMOD_LCTRL | KMOD_CAPS, Command::Paste},
        // Typed text comes as text input, and unbound combinations do nothing.
        {SDLK_a, KMOD_NONE, std::nullopt},
        {SDLK_v, KMOD_NONE, std::nullopt},
        {SDLK_LEFT, KMOD_LCTRL, std::nullopt},
        {SDLK_LEFT, KMOD_LALT, std::nullopt},
        {SDLK_v, KMOD_LCTRL | KMOD_LSHIFT, std::nullopt},
        {SDLK_a, KMOD_LGUI, std::nullopt},
        {SDLK_q, KMOD_LCTRL, std::nullopt},
        {SDLK_TAB, KMOD_NONE, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::editingCommandForKey(c.key, c.modifiers), c.command)
            << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
}

} // namespace
