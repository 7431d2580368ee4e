/*
 * Declares a view controller that adds no state or behaviour of its own.
 */
#pragma once

#include "platform/ui/UIViewController.h"

class SearchVC : public UIViewController {
    ORVALO_CLASS(SearchVC)
};
