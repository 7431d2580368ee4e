/*
 * Registers a view controller class that has no outlets or actions.
 */
#include "screens/tabs/SearchVC.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(SearchVC, UIViewController) {}
