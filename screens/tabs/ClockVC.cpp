/*
 * Sets the search field's left image once the view has loaded, through the outlet that must be
 * connected by then.
 */
#include "screens/tabs/ClockVC.h"

#include "platform/ui/ClassRegistry.h"
#include "screens/screen_support.h"

ORVALO_REGISTER_CLASS(ClockVC, UIViewController) {
    c.outlet("tfsearch", &ClockVC::tfsearch);
}

void ClockVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    setLeftImage(*requiredOutlet(*this, tfsearch, "tfsearch"), "Search_inactive");
}
