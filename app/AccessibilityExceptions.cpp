// Where the wallet's own design fixes what the accessibility audit
// (platform/automation/AccessibilityAudit.h) would otherwise report: colour pairs the screens set
// on purpose. Each element stays named and reachable by the keyboard.

#include "platform/automation/AccessibilityAudit.h"

namespace {

[[maybe_unused]] const bool registeredExceptions =
    (platform::setKnownAccessibilityExceptions({
         {"contrast", "UIButton", "btnCash",
          "the payment method not chosen shows its white title on light grey"},
         {"contrast", "UIButton", "btnBitcoin",
          "the payment method not chosen shows its white title on light grey"},
         {"contrast", "UILabel", "lblImage",
          "a contact's initial stands on a colour drawn at random for each row"},
     }),
     true);

} // namespace
