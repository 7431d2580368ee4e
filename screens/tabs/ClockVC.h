#pragma once

#include "platform/ui/UIViewController.h"

class ClockVC : public UIViewController {
    ORVALO_CLASS(ClockVC)
};
