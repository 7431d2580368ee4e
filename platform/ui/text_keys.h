#pragma once

// The keyboard in a focused text field: one table binds keys, with their modifiers, to the
// field's editing commands. Typed text itself arrives as text, not as keys.

#include "platform/ui/UIKey.h"
#include "platform/ui/UITextField.h"

#include <optional>

namespace platform {

// The command bound to the key, or nothing. Shift and Ctrl count; Alt or Super bind nothing.
std::optional<UITextEditingCommand> editingCommandForKey(const UIKey& key);

} // namespace platform
