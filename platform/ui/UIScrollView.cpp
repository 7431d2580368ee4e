/*
 * Scrolls a view by moving its bounds' origin. Wheel steps and drags both go through scrollBy,
 * which does nothing while scrolling is disabled, and then through setContentOffset, which clamps.
 * A drag needs panBegan first, then panMoved for its moves and panEnded to clear the tracking
 * state.
 */
#include "platform/ui/UIScrollView.h"

#include "platform/ui/PropertyParser.h"
#include "platform/ui/UIControl.h"

#include <algorithm>
#include <cmath>

ORVALO_REGISTER_CLASS(UIScrollView, UIView) {
    c.property("contentSize", &UIScrollView::setContentSize);
    c.property("scrollEnabled", &UIScrollView::setScrollEnabled);
    c.property("bounces", &UIScrollView::setBounces);
    c.property("showsVerticalScrollIndicator", &UIScrollView::setShowsVerticalScrollIndicator);
    c.property("showsHorizontalScrollIndicator", &UIScrollView::setShowsHorizontalScrollIndicator);
}

UIScrollView::UIScrollView() {
    setClipsToBounds(true);
}

UIScrollView::UIScrollView(const CGRect& frame) : UIScrollView() {
    setFrame(frame);
}

void UIScrollView::setContentSize(CGSize size) {
    if (size == m_contentSize) return;
    m_contentSize = size;
    // Setting the same offset again clamps it to the new limits: in a view 400 high, cutting the
    // content from 1000 to 600 pulls an offset of 500 back to 200.
    setContentOffset(contentOffset());
}

CGPoint UIScrollView::maximumContentOffset() const {
    CGSize size = bounds().size;
    // Content smaller than the view gives a limit of 0, so it cannot scroll, and std::clamp never
    // gets an upper bound below its lower one.
    return {std::max<CGFloat>(0, m_contentSize.width - size.width),
            std::max<CGFloat>(0, m_contentSize.height - size.height)};
}

CGPoint UIScrollView::clamped(CGPoint offset) const {
    CGPoint limit = maximumContentOffset();
    return {std::clamp<CGFloat>(offset.x, 0, limit.x), std::clamp<CGFloat>(offset.y, 0, limit.y)};
}

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    b.origin = clamped(offset);
    setBounds(b);
}

// The flag is ignored; the offset changes at once.
void UIScrollView::setContentOffset(CGPoint offset, bool) {
    setContentOffset(offset);
}

void UIScrollView::scrollBy(CGFloat dx, CGFloat dy) {
    if (!m_scrollEnabled) return;
    CGPoint offset = contentOffset();
    setContentOffset({offset.x + dx, offset.y + dy});
}

void UIScrollView::panBegan(const UITouch& touch) {
    m_tracking = true;
    m_dragging = false;
    m_touchStart = touch.windowLocation;
}

bool UIScrollView::panMoved(const UITouch& touch) {
    if (!m_tracking || !m_scrollEnabled) return false;
    // Window coordinates: this view's own coordinates move with the content.
    if (m_dragging) {
        // The offset moves against the finger: a finger going up from 300 to 290 adds 10 to the
        // offset.
        scrollBy(touch.previousWindowLocation.x - touch.windowLocation.x,
                 touch.previousWindowLocation.y - touch.windowLocation.y);
        return false;
    }
    // Measured from where the touch began, not from the last move, so slow drags add up. From y
    // 300 to 288 the distance is 12, past the threshold, and the offset grows by 12.
    CGFloat dx = touch.windowLocation.x - m_touchStart.x, dy = touch.windowLocation.y - m_touchStart.y;
    if (std::hypot(dx, dy) < dragThreshold) return false;
    m_dragging = true;
    // The content catches up with the finger, as if it had followed from the start.
    scrollBy(-dx, -dy);
    return true;
}

void UIScrollView::panEnded() {
    m_tracking = false;
    m_dragging = false;
}

bool UIScrollView::touchesShouldCancelInContentView(const UIView& view) const {
    return !dynamic_cast<const UIControl*>(&view);
}

// These empty overrides keep touches from being handed on to the next responder.
void UIScrollView::touchesBegan(const UITouchSet&, const UIEvent*) {}

void UIScrollView::touchesMoved(const UITouchSet&, const UIEvent*) {}

void UIScrollView::touchesEnded(const UITouchSet&, const UIEvent*) {}

void UIScrollView::touchesCancelled(const UITouchSet&, const UIEvent*) {}
