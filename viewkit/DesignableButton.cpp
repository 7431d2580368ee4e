/*
 * Registers DesignableButton under its name, with UIButton as its base.
 */
#include "viewkit/DesignableButton.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(DesignableButton, UIButton) {}
