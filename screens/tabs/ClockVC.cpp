#include "screens/tabs/ClockVC.h"

ORVALO_REGISTER_CLASS(ClockVC, UIViewController) {}
