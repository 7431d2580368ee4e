/*
 * Tracks which stacks are moving and runs their completion work on the main queue once each
 * movement's time is up. Each call to run adds an entry and posts a delayed block. That block
 * removes the entry, runs the finishing work and, if nothing else is moving, releases the waiting
 * idle work and then tells the observers. The slide functions only handle a view's layer
 * animation, so callers pair them with run themselves.
 */
#include "platform/ui/TransitionCoordinator.h"

#include "platform/animation/CAAnimation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIView.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform {

namespace {
const std::string kSlideKey = "transition";
}

TransitionCoordinator& TransitionCoordinator::shared() {
    static TransitionCoordinator coordinator;
    return coordinator;
}

bool TransitionCoordinator::isTransitionRunning(const void* stack) const {
    return std::any_of(m_running.begin(), m_running.end(),
                       [stack](const Running& r) { return r.stack == stack; });
}

void TransitionCoordinator::run(const void* stack, std::function<void()> finish) {
    // Ids are not reused, even after reset, so a block posted before a reset finds no entry and
    // does nothing.
    std::uint64_t id = m_nextId++;
    m_running.push_back({id, stack});
    DispatchQueue::main().asyncAfter(duration, [this, id, finish = std::move(finish)] {
        auto it =
            std::find_if(m_running.begin(), m_running.end(), [id](const Running& r) { return r.id == id; });
        if (it == m_running.end()) return;
        // The entry goes before finish runs, so finish sees its stack at rest and can start
        // another transition, which then holds back the idle work.
        m_running.erase(it);
        finish();
        if (!m_running.empty()) return;
        // The list is taken out first because work may start a transition and queue more idle work
        // while the loop runs.
        auto idle = std::exchange(m_whenIdle, {});
        for (auto& work : idle)
            work();
        if (!m_running.empty()) return;
        std::erase_if(m_idleObservers, [](auto& observer) { return observer.first.expired(); });
        // A copy is walked because told may add an observer. Locking the owner keeps it alive
        // during its call.
        auto observers = m_idleObservers;
        for (auto& [owner, told] : observers)
            if (auto alive = owner.lock()) told();
    });
}

void TransitionCoordinator::observeIdle(std::weak_ptr<const void> owner, std::function<void()> told) {
    m_idleObservers.emplace_back(std::move(owner), std::move(told));
}

void TransitionCoordinator::whenIdle(std::function<void()> work) {
    if (m_running.empty()) {
        work();
        return;
    }
    m_whenIdle.push_back(std::move(work));
}

void TransitionCoordinator::slide(UIView& view, CGFloat fromX, CGFloat fromY, CGFloat toX, CGFloat toY) {
    CGPoint position = view.layer().position();
    auto animation = CABasicAnimation::animationWithKeyPath("position");
    animation->fromPoint = CGPoint{position.x + fromX, position.y + fromY};
    animation->toPoint = CGPoint{position.x + toX, position.y + toY};
    animation->duration = duration;
    animation->timingFunction =
        CAMediaTimingFunction::functionWithName(CAMediaTimingFunction::Name::EaseInEaseOut);
    animation->fillMode = CAFillMode::Forwards;
    animation->removedOnCompletion = false;
    view.layer().addAnimation(animation, kSlideKey);
}

void TransitionCoordinator::endSlide(UIView& view) {
    view.layer().removeAnimationForKey(kSlideKey);
}

void TransitionCoordinator::removeSlidOut(UIView& view) {
    view.removeFromSuperview();
    endSlide(view);
}

} // namespace platform
