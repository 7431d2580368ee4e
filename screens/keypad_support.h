#pragma once

// What both amount keypad screens do with a key press: apply the keypad rule to the typed
// amount in the screen's amount label, and shake the label when the key is refused.

#include "platform/ui/UILabel.h"

// The keypad action's body: amountLabel is the screen's lblAmount, tag the sender's tag.
void pressAmountKey(UILabel& amountLabel, long tag);
