/*
 * Runs an app without a display, on a virtual clock that advance() moves forward. The main
 * dispatch queue is given the same clock, so queued work, touches, animation pruning and rendering
 * agree on the time. Until launch() has produced a window, taps do nothing.
 */
#include "platform/host/HeadlessHost.h"

#include "platform/animation/LayerRenderer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/host/AppLauncher.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Time moves in frame steps, so that work falling due inside a wait runs at its own deadline
// and animations are pruned as a display would see them.
constexpr double kFrame = 1.0 / 60;

void pruneTree(CALayer& layer, double time) {
    layer.pruneFinishedAnimations(time);
    for (auto& sublayer : layer.sublayers())
        pruneTree(*sublayer, time);
}

} // namespace

HeadlessHost::HeadlessHost(double wallStart) : m_clock(std::make_shared<VirtualClock>(wallStart)) {
    m_previousClock = DispatchQueue::main().clockPointer();
    DispatchQueue::main().setClock(m_clock);
}

HeadlessHost::~HeadlessHost() {
    // Teardown comes before clear(), so main-queue work it leaves behind is dropped before the
    // earlier clock returns.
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
    const double end = m_clock->now() + seconds;
    while (m_clock->now() < end) {
        double next = std::min(end, m_clock->now() + kFrame);
        // A deadline already due is ignored, or time would stop moving forward. From 0,
        // advance(0.05) with work due at 0.02 stops at about 0.0167, 0.02, 0.0367 and 0.05.
        if (auto deadline = DispatchQueue::main().nextDeadline(); deadline && *deadline > m_clock->now())
            next = std::min(next, *deadline);
        m_clock->setNow(next);
        settle();
        if (auto w = window()) pruneTree(w->layer(), m_clock->now());
    }
    // Zero or negative seconds skip the loop, yet due work still runs here.
    settle();
}

void HeadlessHost::tap(CGPoint point) {
    auto w = window();
    if (!w) return;
    // Both touches carry the same time, and no settle() follows them here.
    w->sendTouchBegan(point, m_clock->now());
    w->sendTouchEnded(point, m_clock->now());
}

std::shared_ptr<Bitmap> HeadlessHost::render(double scale) {
    auto w = window();
    if (!w) return Bitmap::create(UIWindow::screenSize, scale);
    w->layoutIfNeeded();
    return LayerRenderer::renderToBitmap(w->layer(), scale, m_clock->now());
}

} // namespace platform
