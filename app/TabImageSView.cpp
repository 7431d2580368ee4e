#include "platform/ui/ClassRegistry.h"
#include "app/TabImageSView.h"

ORVALO_REGISTER_CLASS(TabImageSView, UIView) { c.outlet("lblAmmount", &TabImageSView::lblAmmount); }
