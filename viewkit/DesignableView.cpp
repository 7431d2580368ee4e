/*
 * Lets the class registry create DesignableView by name from UIView.
 */
#include "viewkit/DesignableView.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(DesignableView, UIView) {}
