#include "screens/tabs/ClockVC.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(ClockVC, UIViewController) {}
