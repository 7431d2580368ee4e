/*
 * Converts a touch's window position into a given view's coordinates.
 */
#include "platform/ui/UIEvent.h"

#include "platform/ui/UIView.h"

CGPoint UITouch::locationInView(const UIView* view) const {
    return view ? view->convertPointFromView(windowLocation, nullptr) : windowLocation;
}
