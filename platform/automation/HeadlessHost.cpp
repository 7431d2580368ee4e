/*
 * Puts a virtual clock under the main queue and drives the app's window on it, jumping from
 * deadline to deadline instead of sleeping. Each stop runs the due work, lays the window out and
 * drops finished animations, and a picture shows the state at the clock's present moment. A tap
 * settles nothing itself, so work it leaves queued waits for the next settle or advance.
 */
#include "platform/automation/HeadlessHost.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/resources/AppLauncher.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace platform {

HeadlessHost::HeadlessHost(double wallStart)
    : m_clock(std::make_shared<VirtualClock>(wallStart)),
      m_pipeline(CGRect(CGPoint{}, UIWindow::screenSize)) {
    m_previousClock = DispatchQueue::main().clockPointer();
    DispatchQueue::main().setClock(m_clock);
}

HeadlessHost::~HeadlessHost() {
    // Teardown comes first so that work it queues is cleared too; the previous clock returns only
    // after that.
    tearDownApplication();
    DispatchQueue::main().clear();
    DispatchQueue::main().setClock(m_previousClock);
}

void HeadlessHost::launch(const std::string& delegateClassName) {
    launchApplication(delegateClassName);
    settle();
}

std::shared_ptr<UIWindow> HeadlessHost::window() const {
    return mainWindow();
}

void HeadlessHost::settle() {
    DispatchQueue::main().runDue();
    if (auto w = window()) w->layoutIfNeeded();
}

void HeadlessHost::advance(double seconds) {
    // Every timed behaviour (delayed work, the ends of transitions) is work on the main queue, and
    // animations are evaluated from the clock when drawn, so time can jump from one deadline to
    // the next: a wait of any length costs only the work that falls due in it.
    const double end = m_clock->now() + seconds;
    settle();
    while (auto deadline = DispatchQueue::main().nextDeadline()) {
        if (*deadline > end) break;
        // From 10, advance(2) with deadlines at 10.5 and 13 stops at 10.5, leaves the loop and
        // ends at 12. The max keeps the clock from running backwards when a deadline is already
        // past.
        m_clock->setNow(std::max(*deadline, m_clock->now()));
        settle();
        prune();
    }
    m_clock->setNow(std::max(end, m_clock->now()));
    settle();
    prune();
}

bool HeadlessHost::advanceUntil(double seconds, const std::function<bool()>& holds) {
    const double end = m_clock->now() + seconds;
    settle();
    if (holds()) return true;
    while (auto deadline = DispatchQueue::main().nextDeadline()) {
        if (*deadline > end) break;
        m_clock->setNow(std::max(*deadline, m_clock->now()));
        settle();
        prune();
        if (holds()) return true;
    }
    m_clock->setNow(std::max(end, m_clock->now()));
    settle();
    prune();
    return holds();
}

void HeadlessHost::prune() {
    if (auto w = window()) w->layer().pruneFinishedAnimationsInTree(m_clock->now());
}

void HeadlessHost::tap(CGPoint point) {
    auto w = window();
    if (!w) return;
    w->sendTouchBegan(point, m_clock->now());
    w->sendTouchEnded(point, m_clock->now());
}

std::shared_ptr<Bitmap> HeadlessHost::render(double scale) {
    auto w = window();
    if (!w) return Bitmap::create(UIWindow::screenSize, scale);
    w->layoutIfNeeded();
    m_pipeline.follow(w->layerPointer());
    // A new bitmap holds nothing of earlier pictures, so drawing only what changed would leave
    // gaps.
    if (!m_frame || m_frame->scale() != scale) {
        m_frame = Bitmap::create(UIWindow::screenSize, scale);
        m_pipeline.redrawAll();
    }
    {
        GraphicsContext context(*m_frame);
        m_pipeline.draw(context, m_clock->now());
    }
    // Copied because the next render draws into m_frame again.
    return m_frame->copy();
}

} // namespace platform
