#pragma once

#include "platform/ui/UIViewController.h"

class HomeVC : public UIViewController {
    ORVALO_CLASS(HomeVC)
};
