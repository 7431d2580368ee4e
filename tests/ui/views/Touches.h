/*
 * Plays touch sequences into a view tree without a window. Hit-testing happens once, in begin, and
 * the view found there receives the later phases even if the point moves off it. One touch object
 * carries location and phase through the sequence, so begin must come before move, end or cancel.
 */
#pragma once

#include "platform/ui/UIView.h"

#include <memory>

// Touches as the window delivers them: to the view that hit-testing finds, in the coordinates
// of the tree's topmost view.
class TouchDriver {
public:
    explicit TouchDriver(std::shared_ptr<UIView> root) : m_root(std::move(root)) {}

    std::shared_ptr<UIView> begin(CGPoint point) {
        m_touch = std::make_shared<UITouch>();
        // Both locations start equal, so a new touch shows no movement.
        m_touch->windowLocation = m_touch->previousWindowLocation = point;
        m_touch->phase = UITouchPhase::Began;
        auto view = m_root->hitTest(point, nullptr);
        m_touch->setView(view);
        if (view) view->touchesBegan({m_touch}, nullptr);
        return view;
    }
    void move(CGPoint point) {
        // Saved before being overwritten: moving from x 10 to 30 leaves 10 as the previous x.
        m_touch->previousWindowLocation = m_touch->windowLocation;
        m_touch->windowLocation = point;
        m_touch->phase = UITouchPhase::Moved;
        if (auto view = m_touch->view()) view->touchesMoved({m_touch}, nullptr);
    }
    void end() {
        m_touch->phase = UITouchPhase::Ended;
        if (auto view = m_touch->view()) view->touchesEnded({m_touch}, nullptr);
    }
    void cancel() {
        m_touch->phase = UITouchPhase::Cancelled;
        if (auto view = m_touch->view()) view->touchesCancelled({m_touch}, nullptr);
    }
    std::shared_ptr<UIView> tap(CGPoint point) {
        auto view = begin(point);
        end();
        return view;
    }

private:
    std::shared_ptr<UIView> m_root;
    std::shared_ptr<UITouch> m_touch;
};
