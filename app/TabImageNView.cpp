/*
 * Registers the view and ties its label to the outlet "lblAmmount".
 */
#include "app/TabImageNView.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(TabImageNView, UIView) {
    c.outlet("lblAmmount", &TabImageNView::lblAmmount);
}
