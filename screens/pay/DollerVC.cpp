#include "screens/pay/DollerVC.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(DollerVC, UIViewController) {}
