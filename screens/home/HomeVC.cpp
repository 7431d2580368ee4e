#include "screens/home/HomeVC.h"

ORVALO_REGISTER_CLASS(HomeVC, UIViewController) {}
