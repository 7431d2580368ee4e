#pragma once

// The keyboard in a focused text field: one table binds keys, with their modifiers, to the
// field's editing commands. Typed text itself arrives as SDL text input, not as keys.

#include "platform/ui/UITextField.h"

#include <cstdint>
#include <optional>

namespace platform {

// The command bound to an SDL key code under an SDL modifier state, or nothing. Left and right
// modifier keys count alike; Caps Lock and Num Lock are ignored; Alt or the system key bind
// nothing.
std::optional<UITextEditingCommand> editingCommandForKey(int keyCode, std::uint16_t modifiers);

} // namespace platform
