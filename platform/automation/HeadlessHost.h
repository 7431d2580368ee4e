#pragma once

// Runs the app without a display on a virtual clock: time moves only when advanced, so flows
// and tests see every timed behaviour (delays, animations, transitions) deterministically.

#include "platform/animation/FramePipeline.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <string>

class UIWindow;

namespace platform {

class HeadlessHost {
public:
    // wallStart: the wall-clock time (seconds since the epoch) at which the virtual clock starts.
    explicit HeadlessHost(double wallStart = 0);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Launches the application with the named delegate class and the scene manifest of the
    // resources folder, then runs the work that is already due (the launch call).
    void launch(const std::string& delegateClassName);

    std::shared_ptr<UIWindow> window() const;
    VirtualClock& clock() { return *m_clock; }

    // Runs due work at the current time.
    void settle();
    // Moves the clock forward, running work and ending transitions as they fall due, each at its
    // own deadline; finished animations are dropped.
    void advance(double seconds);
    // Moves the clock forward as advance does, from one deadline to the next, until holds() is
    // true (asked now, then after each deadline's work) or the seconds have passed; returns
    // whether it held. Visible state changes only through work on the main queue, so nothing in
    // between could make it hold sooner.
    bool advanceUntil(double seconds, const std::function<bool()>& holds);

    // A tap: a touch that begins and ends at one point of the window, in window points.
    void tap(CGPoint point);

    // The window drawn at scale (pixels per point), as the window host draws it: frame after
    // frame into pixels that stay, only where something changed since the last picture at that
    // scale. The picture returned is the caller's own.
    std::shared_ptr<Bitmap> render(double scale);

private:
    void prune();

    std::shared_ptr<VirtualClock> m_clock;
    std::shared_ptr<Clock> m_previousClock;
    FramePipeline m_pipeline;
    std::shared_ptr<Bitmap> m_frame; // the pipeline's pixels, at the last picture's scale
};

}
