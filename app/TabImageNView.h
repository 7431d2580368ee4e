#pragma once

#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

// The home tab's normal icon, drawn with the short balance.
class TabImageNView : public UIView {
    ORVALO_CLASS(TabImageNView)
public:
    std::weak_ptr<UILabel> lblAmmount;
};
