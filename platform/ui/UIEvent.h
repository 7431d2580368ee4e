#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

class UIView;
class UIWindow;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class UITouch {
public:
    UITouchPhase phase = UITouchPhase::Began;
    double timestamp = 0;
    int tapCount = 1;

    // The view the touch began in, kept for the touch's life.
    std::shared_ptr<UIView> view() const { return m_view.lock(); }
    void setView(const std::shared_ptr<UIView>& view) { m_view = view; }
    std::shared_ptr<UIWindow> window() const { return m_window.lock(); }
    void setWindow(const std::shared_ptr<UIWindow>& window) { m_window = window; }

    // In window coordinates.
    CGPoint windowLocation;
    CGPoint previousWindowLocation;
    // In the coordinates of view (or of the window when view is null).
    CGPoint locationInView(const UIView* view) const;

private:
    std::weak_ptr<UIView> m_view;
    std::weak_ptr<UIWindow> m_window;
};

using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

class UIEvent {
public:
    double timestamp = 0;
    UITouchSet allTouches;
};
