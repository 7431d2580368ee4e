/*
 * Maps a touch's stored window points into a view's coordinates; with a null view they come back
 * unchanged.
 */
#include "platform/ui/UIEvent.h"

#include "platform/ui/UIView.h"

CGPoint UITouch::locationInView(const UIView* view) const {
    return view ? view->convertPointFromView(windowLocation, nullptr) : windowLocation;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    return view ? view->convertPointFromView(previousWindowLocation, nullptr) : previousWindowLocation;
}
