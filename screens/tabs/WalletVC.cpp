#include "screens/tabs/WalletVC.h"

ORVALO_REGISTER_CLASS(WalletVC, UIViewController) {}
