/*
 * Enters DesignableLabel in the class registry as a kind of UILabel.
 */
#include "viewkit/DesignableLabel.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(DesignableLabel, UILabel) {}
