/*
 * Registers the recipient row's class and ties its three labels to their outlet names.
 */
#include "screens/pay/CommonCell.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(CommonCell, UITableViewCell) {
    c.outlet("lblName", &CommonCell::lblName);
    c.outlet("lblNumber", &CommonCell::lblNumber);
    c.outlet("lblImage", &CommonCell::lblImage);
}
