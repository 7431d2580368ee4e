#pragma once

#include "platform/ui/UIView.h"

// A view whose content is larger than itself. The content offset is the bounds' origin, kept
// between zero and the content size less the view's size; a drag or the wheel moves it.
//
// A drag works as a finger's does on the phone: the window shows the scroll view every touch
// that begins on it or on anything inside it (pan…), alongside the touch's own delivery. Once
// the touch has moved dragThreshold points it is a drag: the content follows it, and the view
// the touch began on is told the touch was cancelled, so a row or button it pressed lets go.
class UIScrollView : public UIView {
    ORVALO_CLASS(UIScrollView)
public:
    UIScrollView();
    explicit UIScrollView(const CGRect& frame);

    CGSize contentSize() const { return m_contentSize; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    void setContentOffset(CGPoint offset, bool animated);
    CGPoint maximumContentOffset() const;
    // Moves the content offset by a wheel step, within its limits.
    void scrollBy(CGFloat dx, CGFloat dy);

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isDragging() const { return m_dragging; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVertical = shows; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontal = shows; }

    void panBegan(const UITouch& touch);
    // Scrolls with a drag; returns true on the move that makes the touch a drag.
    bool panMoved(const UITouch& touch);
    void panEnded();
    // Whether a drag may take its touch from view (this view or one inside it). Controls keep
    // their touches here; a table lets a drag start anywhere in it.
    virtual bool touchesShouldCancelInContentView(const UIView& view) const;

    // Touches that reach a scroll view stop here: it scrolls through the pan calls above.
    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;

    // How far a touch moves before it becomes a drag.
    static constexpr CGFloat dragThreshold = 10;

private:
    CGPoint clamped(CGPoint offset) const;

    CGSize m_contentSize;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    bool m_dragging = false;
    bool m_tracking = false;
    CGPoint m_touchStart;
};
