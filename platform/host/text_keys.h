#pragma once

// The keyboard in a focused text field: one table binds keys, with their modifiers, to the
// field's editing commands. Typed text itself arrives as the window's text input, not as keys.

#include "platform/ui/UITextField.h"

#include <cstdint>
#include <optional>

namespace platform {

// The command bound to an X keysym under KeyModifier bits (key_input.h), or nothing. Shift and
// Ctrl count; Alt or Super bind nothing.
std::optional<UITextEditingCommand> editingCommandForKey(int keyCode, std::uint16_t modifiers);

} // namespace platform
