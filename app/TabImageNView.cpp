#include "platform/ui/ClassRegistry.h"
#include "app/TabImageNView.h"

ORVALO_REGISTER_CLASS(TabImageNView, UIView) { c.outlet("lblAmmount", &TabImageNView::lblAmmount); }
