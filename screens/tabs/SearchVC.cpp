#include "screens/tabs/SearchVC.h"

ORVALO_REGISTER_CLASS(SearchVC, UIViewController) {}
