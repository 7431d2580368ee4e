#pragma once

#include "platform/ui/UIViewController.h"

class DollerVC : public UIViewController {
    ORVALO_CLASS(DollerVC)
};
