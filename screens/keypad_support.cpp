/*
 * Passes the label's text and the key's tag to the keypad rule and acts on the effect returned,
 * reading a label without text as empty.
 */
#include "screens/keypad_support.h"

#include "amount/AmountKeypad.h"
#include "viewkit/shake.h"

void pressAmountKey(UILabel& amountLabel, long tag) {
    AmountKeypad::Result result = AmountKeypad::applyKey(amountLabel.text().value_or(""), tag);
    switch (result.effect) {
    case AmountKeypad::Effect::NewText:
        amountLabel.setText(std::move(result.text));
        break;
    case AmountKeypad::Effect::Refused:
        shakeView(amountLabel);
        break;
    case AmountKeypad::Effect::NoChange:
        break;
    }
}
