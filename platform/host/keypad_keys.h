#pragma once

// The keyboard on the on-screen keypads: digits, "." and Backspace press the keypad key of the
// same meaning (tags 0–9, 10 and 11) on the screen on top, with the key's visible press.

#include <optional>

class UIWindow;

namespace platform {

// The keypad tag for an X keysym, or nothing for other keys.
std::optional<long> keypadTagForKey(int keyCode);

// Presses the visible, enabled keypad key with that tag (a button wired to
// "btnNumberActionWithSender:") on the screen that receives touches: it shows highlighted for a
// moment and sends its action. Returns whether a key was pressed; nothing happens while a
// transition runs, as for touches.
bool pressKeypadKey(UIWindow& window, std::optional<long> tag);

} // namespace platform
