#pragma once

#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

// The home tab's selected icon, drawn with the short balance.
class TabImageSView : public UIView {
    ORVALO_CLASS(TabImageSView)
public:
    std::weak_ptr<UILabel> lblAmmount;
};
