/*
 * Registers this icon view and exposes its label as an outlet.
 */
#include "app/TabImageSView.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(TabImageSView, UIView) {
    c.outlet("lblAmmount", &TabImageSView::lblAmmount);
}
