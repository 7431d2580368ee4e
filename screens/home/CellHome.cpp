/*
 * Registers the home table's cell class and the outlet names its prototypes connect to; both
 * overrides simply pass the call on to UITableViewCell.
 */
#include "screens/home/CellHome.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(CellHome, UITableViewCell) {
    c.outlet("imgTitlke", &CellHome::imgTitlke);
    c.outlet("lblAboutTitle", &CellHome::lblAboutTitle);
    c.outlet("lblTitle", &CellHome::lblTitle);
    c.outlet("labelBalance", &CellHome::labelBalance);
}

void CellHome::awakeFromNib() {
    UITableViewCell::awakeFromNib();
}

void CellHome::setSelected(bool selected, bool animated) {
    UITableViewCell::setSelected(selected, animated);
}
