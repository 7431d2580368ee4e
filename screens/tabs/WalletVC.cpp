/*
 * Registers a view controller class without any outlets or actions.
 */
#include "screens/tabs/WalletVC.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(WalletVC, UIViewController) {}
