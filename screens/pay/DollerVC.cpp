#include "screens/pay/DollerVC.h"

ORVALO_REGISTER_CLASS(DollerVC, UIViewController) {}
