#pragma once

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

// The one cell class of the home table; each row kind uses the outlets its prototype connects.
class CellHome : public UITableViewCell {
    ORVALO_CLASS(CellHome)
public:
    std::weak_ptr<UIImageView> imgTitlke;
    std::weak_ptr<UILabel> lblAboutTitle;
    std::weak_ptr<UILabel> lblTitle;
    std::weak_ptr<UILabel> labelBalance;

    void awakeFromNib() override;
    void setSelected(bool selected, bool animated) override;
};
