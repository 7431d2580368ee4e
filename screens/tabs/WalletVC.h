/*
 * Declares a view controller that adds no members of its own.
 */
#pragma once

#include "platform/ui/UIViewController.h"

class WalletVC : public UIViewController {
    ORVALO_CLASS(WalletVC)
};
