#pragma once

#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

// A row of the recipient list: the name, the phone and the initial on a coloured disc.
class CommonCell : public UITableViewCell {
    ORVALO_CLASS(CommonCell)
public:
    std::weak_ptr<UILabel> lblName;
    std::weak_ptr<UILabel> lblNumber;
    std::weak_ptr<UILabel> lblImage;
};
