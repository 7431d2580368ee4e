#pragma once

// Presentations, dismissals, pushes and pops move on the main queue's clock: the moving view's
// layer gets a position animation, and the change is completed by work posted to the main
// queue for the end of the movement. The coordinator records which stacks are moving, so that
// a request on a moving stack can be ignored and the window can hold touches until every
// movement has ended.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class UIView;

namespace platform {

class TransitionCoordinator {
public:
    static TransitionCoordinator& shared();

    static constexpr double duration = 0.35;

    bool isTransitionRunning() const { return !m_running.empty(); }
    // Whether a transition runs on stack (the controller that identifies it).
    bool isTransitionRunning(const void* stack) const;

    // Marks stack as moving until duration seconds from now, when finish runs on the main queue.
    void run(const void* stack, std::function<void()> finish);
    // Runs work once no transition runs: now when none does, else after the finishing work of
    // the last one (a transition that finishing work starts is waited for too).
    void whenIdle(std::function<void()> work);
    // Runs told every time the last running transition has finished, after the whenIdle work,
    // for as long as owner lives.
    void observeIdle(std::weak_ptr<const void> owner, std::function<void()> told);

    // Slides view's layer from its place offset by (fromX, fromY) to its place offset by
    // (toX, toY), eased in and out over the transition's duration. The view's own position is
    // left where it is; the layer stays at the end of the slide until endSlide, so that no frame
    // shows it back in place between the end of the movement and the finishing work.
    static void slide(UIView& view, CGFloat fromX, CGFloat fromY, CGFloat toX, CGFloat toY);
    static void endSlide(UIView& view);
    // Takes a view that has slid out from its superview, then ends its slide. Ended first, the
    // view would leave from its place at rest, where it was never shown, and that area would be
    // drawn again; taken away first, it leaves from where it was last shown.
    static void removeSlidOut(UIView& view);

    // Forgets every running transition; their finishing work no longer runs. For tests and hosts
    // that start over with an empty main queue.
    void reset() {
        m_running.clear();
        m_whenIdle.clear();
    }

private:
    struct Running {
        std::uint64_t id;
        const void* stack;
    };
    std::vector<Running> m_running;
    std::vector<std::function<void()>> m_whenIdle;
    std::vector<std::pair<std::weak_ptr<const void>, std::function<void()>>> m_idleObservers;
    std::uint64_t m_nextId = 0;
};

}
