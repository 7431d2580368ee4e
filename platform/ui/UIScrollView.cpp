#include "platform/ui/UIScrollView.h"

#include "platform/ui/PropertyParser.h"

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
    setContentOffset(contentOffset());
}

CGPoint UIScrollView::maximumContentOffset() const {
    CGSize size = bounds().size;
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

void UIScrollView::setContentOffset(CGPoint offset, bool) {
    setContentOffset(offset);
}

void UIScrollView::scrollBy(CGFloat dx, CGFloat dy) {
    if (!m_scrollEnabled) return;
    CGPoint offset = contentOffset();
    setContentOffset({offset.x + dx, offset.y + dy});
}

void UIScrollView::touchesBegan(const UITouchSet& touches, const UIEvent*) {
    if (touches.empty()) return;
    m_tracking = true;
    m_dragging = false;
    m_touchStart = touches.front()->windowLocation;
}

void UIScrollView::touchesMoved(const UITouchSet& touches, const UIEvent*) {
    if (!m_tracking || touches.empty() || !m_scrollEnabled) return;
    const UITouch& touch = *touches.front();
    if (!m_dragging) {
        CGFloat dx = touch.windowLocation.x - m_touchStart.x, dy = touch.windowLocation.y - m_touchStart.y;
        if (std::hypot(dx, dy) < dragThreshold) return;
        m_dragging = true;
        willBeginDragging();
    }
    // Window coordinates: this view's own coordinates move with the content.
    scrollBy(touch.previousWindowLocation.x - touch.windowLocation.x,
             touch.previousWindowLocation.y - touch.windowLocation.y);
}

void UIScrollView::touchesEnded(const UITouchSet&, const UIEvent*) {
    m_tracking = false;
    m_dragging = false;
}

void UIScrollView::touchesCancelled(const UITouchSet&, const UIEvent*) {
    m_tracking = false;
    m_dragging = false;
}
