#include "platform/host/WindowHost.h"

#include "platform/animation/FramePipeline.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/pango_context.h"
#include "platform/host/AtspiBridge.h"
#include "platform/host/WindowObserver.h"
#include "platform/host/X11Window.h"
#include "platform/host/canvas_placement.h"
#include "platform/resources/AppLauncher.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <malloc.h>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr CGRect kCanvas{CGPoint{}, UIWindow::screenSize};
constexpr double kNever = std::numeric_limits<double>::infinity();

// Seconds since this process started, as the kernel counts it (to a clock tick), so that
// start-up reports include loading the program and its libraries.
double secondsSinceProcessStart() {
    FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file) return 0;
    char text[1024] = {};
    std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = 0;
    const char* field = std::strrchr(text, ')');
    // starttime is the 22nd field; the 2nd, the name in parentheses, may hold spaces.
    for (int i = 2; field && i < 22; ++i)
        field = std::strchr(field + 1, ' ');
    if (!field) return 0;
    double started = std::strtod(field + 1, nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec + now.tv_nsec / 1e9 - started;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// What --stats reports: every frame's start, whether the one before it was part of a running
// animation (so the interval between them counts), how many pixels it redrew, and, for frames
// that follow one another while something moves, the process's CPU time from one frame to the
// next beside the part of it spent drawing the frame.
class FrameStatistics {
public:
    void frame(double start, bool continuing, double pixels, double windowPixels, double drawingSeconds) {
        double cpu = processCpuSeconds();
        if (continuing && m_count > 0) {
            m_intervals.push_back((start - m_last) * 1000);
            m_cpuPerFrame.push_back((cpu - m_lastCpu) * 1e6);
            m_drawingPerFrame.push_back(drawingSeconds * 1e6);
        }
        m_last = start;
        m_lastCpu = cpu;
        ++m_count;
        m_pixels += pixels;
        m_windowPixels += windowPixels;
    }

    void print(double wallSeconds) const {
        std::fprintf(
            stderr,
            "orvalo: stats: %ld frames in %.1f s; interval while animating median %.1f ms, p90 %.1f ms, "
            "max %.1f ms (%zu intervals); %.1f %% of the window's pixels redrawn per frame; CPU %.1f %%\n",
            m_count, wallSeconds, percentile(m_intervals, 0.5), percentile(m_intervals, 0.9),
            percentile(m_intervals, 1), m_intervals.size(),
            m_windowPixels > 0 ? 100 * m_pixels / m_windowPixels : 0.0,
            wallSeconds > 0 ? 100 * cpuSeconds() / wallSeconds : 0.0);
        std::fprintf(
            stderr, "orvalo: stats: while animating, per frame: CPU median %.0f µs, drawing median %.0f µs\n",
            percentile(m_cpuPerFrame, 0.5), percentile(m_drawingPerFrame, 0.5));
    }

private:
    static double percentile(std::vector<double> values, double q) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, static_cast<std::size_t>(q * (values.size() - 1) + 0.5))];
    }

    long m_count = 0;
    double m_last = 0, m_lastCpu = 0, m_pixels = 0, m_windowPixels = 0;
    std::vector<double> m_intervals, m_cpuPerFrame, m_drawingPerFrame;
};

// What shows around the canvas when the window is not its shape: the window's background, else
// its root screen's.
UIColor surroundColour(const UIWindow& window) {
    if (auto colour = window.backgroundColor()) return *colour;
    if (auto root = window.rootViewController())
        if (auto view = root->viewIfLoaded())
            if (auto colour = view->backgroundColor()) return *colour;
    return UIColor::blackColor();
}

// The system clipboard, through the window, behind the app's pasteboard.
class SystemClipboard final : public PasteboardStore {
public:
    explicit SystemClipboard(X11Window& window) : m_window(window) {}
    std::optional<std::string> string() const override { return m_window.clipboardText(); }
    void setString(const std::string& text) override { m_window.setClipboardText(text); }

private:
    X11Window& m_window;
};

// Translates the window's events into touches, wheel scrolls and keys for the app's window, and
// presents frames drawn by the frame pipeline into the window's buffer: no GPU stack, and only
// the damaged rectangles are drawn and uploaded. Frames follow the display's refresh from each
// frame's start while something moves; otherwise it sleeps until input, the main queue's next
// deadline or the next moment an animation shows a change (a caret's blink).
class WindowHost {
public:
    explicit WindowHost(const WindowOptions& options) : m_options(options) {}
    ~WindowHost() { UIPasteboard::generalPasteboard().setStore(nullptr); }

    bool open(std::string& error) {
        m_window = X11Window::connect(error);
        if (!m_window) return false;
        PixelRect usable = m_window->usableArea();
        WindowScale chosen = windowScale(m_options.scale > 0 ? std::optional(m_options.scale) : std::nullopt,
                                         desktopScale(std::getenv("GDK_SCALE"), m_window->xftDpi()),
                                         kCanvas.size, usable.width, usable.height);
        if (!chosen.warning.empty()) std::fprintf(stderr, "orvalo: %s\n", chosen.warning.c_str());
        if (auto rate = m_window->refreshRate()) m_frameInterval = 1.0 / *rate;
        auto pixels = [](double points, double scale) {
            return static_cast<int>(std::lround(points * scale));
        };
        if (!m_window->create(pixels(kCanvas.width(), chosen.scale), pixels(kCanvas.height(), chosen.scale),
                              pixels(kCanvas.width(), kMinimumWindowScale),
                              pixels(kCanvas.height(), kMinimumWindowScale), "Orvalo", error))
            return false;
        UIPasteboard::generalPasteboard().setStore(std::make_shared<SystemClipboard>(*m_window));
        if (m_options.observer) m_window->trackPointer(m_options.observer->tracksPointer());
        return true;
    }

    int run() {
        const double started = DispatchQueue::main().clock().now();
        bool running = true;
        DispatchQueue::main().runDue();
        while (running) {
            auto window = laidOutWindow();
            double now = DispatchQueue::main().clock().now();
            bool wanted = wantsFrame(window.get(), now);
            if (m_uploadAll) uploadWhole();
            // Half a millisecond early is on time: the wait below rounds up to whole milliseconds.
            if (wanted && now >= frameDue() - 0.0005) {
                m_lastFrame = now;
                m_discreteInput = false;
                present(*window, now);
                // The next frame is due one refresh after this one started; a frame that ran late
                // starts the count afresh instead of hurrying to catch up.
                m_frameDue =
                    m_frameDue + m_frameInterval > now ? m_frameDue + m_frameInterval : now + m_frameInterval;
            }
            // Work that has come due (timers, the ends of animations and what follows them) runs
            // just after a frame rather than just before one, and its layout with it, so the time
            // it takes comes out of the wait for the next frame instead of delaying the one due.
            DispatchQueue::main().runDue();
            window = laidOutWindow();
            wanted = wantsFrame(window.get(), DispatchQueue::main().clock().now());
            reportScreen(window);
            placeInputMethod(window.get());
            if (m_accessibility) m_accessibility->refresh();

            double wake = wanted || m_pipeline.continuing() ? frameDue()
                                                            : std::max(m_pipeline.nextChange(), frameDue());
            if (auto deadline = DispatchQueue::main().nextDeadline()) wake = std::min(wake, *deadline);
            double timeout = -1;
            if (wake < kNever) timeout = std::max(0.0, wake - DispatchQueue::main().clock().now());
            // Once things stop moving, what the screens that just closed or changed have freed
            // goes back to the system instead of staying with the process until it is reused:
            // layers' pixels come and go in pieces of kilobytes to megabytes.
            bool still = !wanted && !m_pipeline.continuing() && m_firstFrameShown;
            if (still && !m_wasStill) malloc_trim(0);
            m_wasStill = still;
            // A burst of events is handled in one go, and only then is a frame drawn. Assistive
            // tools' requests arrive beside the window's input.
            m_watched.clear();
            if (m_accessibility) m_accessibility->prepareWait(m_watched, timeout);
            m_window->waitForEvents(
                timeout,
                [&](const WindowEvent& event) {
                    running = handle(event, window);
                    return running;
                },
                &m_watched);
            if (m_accessibility) m_accessibility->dispatch(m_watched);
        }
        m_accessibility.reset();
        tearDownApplication();
        if (m_options.stats) m_stats.print(DispatchQueue::main().clock().now() - started);
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        report("peak memory %.1f MB", usage.ru_maxrss / 1024.0);
        return 0;
    }

private:
    // While something moves, frames follow the refresh. Otherwise what a press, a release or a
    // key changes is drawn at once, so that a release that comes just after its press is not held
    // for a slot; changes from a stream of events (a drag's motion, the wheel) come only a little
    // after the frame before, so that they are not drawn once per event.
    double frameDue() const {
        if (m_pipeline.continuing()) return m_frameDue;
        return m_discreteInput ? m_lastFrame : m_lastFrame + kFrameAfterInput;
    }

    template <typename... Args> void report(const char* format, Args... args) {
        if (!m_options.verbose) return;
        std::fputs("orvalo: ", stderr);
        // A message without values is written as it is, never read as a format.
        if constexpr (sizeof...(Args) == 0)
            std::fputs(format, stderr);
        else
            std::fprintf(stderr, format, args...);
        std::fputs("\n", stderr);
    }

    void reportScreen(const std::shared_ptr<UIWindow>& window) {
        if (!m_options.verbose || !window) return;
        auto top = window->topViewController();
        std::string name = top ? top->className() : "";
        if (name != m_reportedScreen) {
            m_reportedScreen = name;
            report("showing %s", name.c_str());
        }
        auto focused = window->keyboardFocus().focused();
        std::string focus = focused ? (*focused)->accessibilityLabel().value_or("unnamed") : "";
        if (focus == m_reportedFocus) return;
        m_reportedFocus = focus;
        if (!focus.empty()) report("focus on \"%s\"", focus.c_str());
    }

    // Whether the window shows something new: after a resize or an exposure, where damaged, or
    // where an animation has moved on.
    bool wantsFrame(const UIWindow* window, double now) const { return window && m_pipeline.wantsFrame(now); }

    // The app's window, its frames drawn from its layers, with its layout up to date.
    std::shared_ptr<UIWindow> laidOutWindow() {
        auto window = mainWindow();
        if (!window) return window;
        m_pipeline.follow(window->layerPointer());
        window->layoutIfNeeded();
        keepOverlayOnTop(*window);
        return window;
    }

    // The observer's layer stays the window layer's last: views that come later put theirs last.
    void keepOverlayOnTop(UIWindow& window) {
        auto overlay = m_options.observer ? m_options.observer->overlay() : nullptr;
        if (!overlay) return;
        const auto& sublayers = window.layer().sublayers();
        if (!sublayers.empty() && sublayers.back() == overlay) return;
        overlay->removeFromSuperlayer();
        window.layer().addSublayer(overlay);
    }

    void present(UIWindow& window, double now) {
        WindowBuffer buffer = m_window->buffer();
        bool adopted = buffer.pixels != m_buffer.pixels || buffer.width != m_buffer.width ||
                       buffer.height != m_buffer.height;
        if (adopted) adopt(buffer, window);
        bool continuing = m_pipeline.continuing();
        std::vector<CGRect> rects;
        // Only --stats asks what drawing costs: reading a CPU clock is a system call.
        double drawingStarted = m_options.stats ? threadCpuSeconds() : 0;
        {
            GraphicsContext context(*m_frame);
            rects = m_pipeline.draw(context, now);
        }
        if (rects.empty()) return;
        m_frame->flush();
        double drawing = m_options.stats ? threadCpuSeconds() - drawingStarted : 0;
        m_dirty.clear();
        double pixels = 0;
        for (auto& rect : rects) {
            CGRect area = m_placement.pixelsFor(rect).intersection(CGRect(0, 0, buffer.width, buffer.height));
            if (area.isEmpty()) continue;
            m_dirty.push_back(PixelRect{static_cast<int>(area.minX()), static_cast<int>(area.minY()),
                                        static_cast<int>(area.width()), static_cast<int>(area.height())});
            pixels += area.width() * area.height();
        }
        // A new buffer shows its surround too.
        if (adopted) m_dirty.assign(1, PixelRect{0, 0, buffer.width, buffer.height});
        upload(m_dirty);
        if (m_options.stats)
            m_stats.frame(now, continuing, pixels, double(buffer.width) * buffer.height, drawing);
    }

    // Shows drawn pixels once the server shows the window; until then the buffer keeps them, and
    // they go up whole when it is shown.
    void upload(const std::vector<PixelRect>& rects) {
        if (!m_window->isShown()) {
            m_uploadAll = true;
            return;
        }
        m_window->upload(rects);
        if (!m_firstFrameShown) {
            m_firstFrameShown = true;
            report("first frame shown %.0f ms after the process started", secondsSinceProcessStart() * 1000);
            // Opening the input method reads its compose tables, and the accessibility bridge
            // connects to its bus: neither before the first frame.
            m_window->openInputMethod();
            startAccessibility();
        }
    }

    void startAccessibility() {
        AtspiBridge::Hooks hooks;
        hooks.window = [] { return mainWindow(); };
        hooks.toScreen = [this](const CGRect& points) {
            PixelRect window = m_window->frameOnScreen();
            CGRect pixels = m_placement.pixelsFor(points);
            return pixels.offsetBy(window.x, window.y);
        };
        m_accessibility = AtspiBridge::start(std::move(hooks));
        if (m_accessibility) report("published to assistive tools over AT-SPI");
    }

    // After an exposure the buffer still holds the last frame: it is uploaded again, not redrawn.
    void uploadWhole() {
        if (!m_frame || !m_window->isShown()) return;
        m_uploadAll = false;
        upload({PixelRect{0, 0, m_buffer.width, m_buffer.height}});
    }

    // Takes a new window buffer (at start and after a resize): the canvas is drawn centred in it,
    // with the app's background colour around it.
    void adopt(const WindowBuffer& buffer, const UIWindow& window) {
        m_buffer = buffer;
        m_placement = CanvasPlacement::fit(kCanvas.size, buffer.width, buffer.height, buffer.width);
        Bitmap(buffer.pixels, buffer.width, buffer.height, buffer.stride, 1, PixelFormat::RGB24)
            .fill(surroundColour(window));
        m_frame =
            std::make_shared<Bitmap>(buffer.pixels + std::ptrdiff_t(m_placement.originY) * buffer.stride +
                                         std::ptrdiff_t(m_placement.originX) * 4,
                                     m_placement.pixelWidth, m_placement.pixelHeight, buffer.stride,
                                     m_placement.scale, PixelFormat::RGB24);
        m_pipeline.redrawAll();
        m_uploadAll = false;
    }

    CGPoint toPoints(int x, int y) const { return m_placement.canvasPoint(x, y); }

    // Input methods show their candidates beside the caret of the field being edited.
    void placeInputMethod(UIWindow* window) {
        UITextField* field = window ? window->editingField() : nullptr;
        if (!field) return;
        CGRect caret = m_placement.windowRect(field->convertRectToView(field->caretRect(), nullptr));
        PixelRect rect{
            static_cast<int>(std::lround(caret.minX())), static_cast<int>(std::lround(caret.minY())),
            static_cast<int>(std::lround(caret.width())), static_cast<int>(std::lround(caret.height()))};
        if (rect.x == m_inputRect.x && rect.y == m_inputRect.y && rect.width == m_inputRect.width &&
            rect.height == m_inputRect.height)
            return;
        m_inputRect = rect;
        m_window->setCompositionArea(m_inputRect);
    }

    bool handle(const WindowEvent& event, const std::shared_ptr<UIWindow>& window) {
        double now = DispatchQueue::main().clock().now();
        using Type = WindowEvent::Type;
        const Type discrete[] = {Type::KeyDown, Type::Text, Type::ButtonDown, Type::ButtonUp};
        if (std::find(std::begin(discrete), std::end(discrete), event.type) != std::end(discrete))
            m_discreteInput = true;
        switch (event.type) {
        case Type::Close:
            if (window && m_options.observer) m_options.observer->windowWillClose(*window, now);
            return false;
        case Type::Exposed:
            if (m_frame)
                m_uploadAll = true;
            else
                m_pipeline.redrawAll();
            return true;
        case Type::Resized:
            // The next frame takes the new buffer, and touches map to the new scale from then on.
            m_pipeline.redrawAll();
            return true;
        case Type::FocusLost:
            // A finger that the window loses sight of mid-press is a cancelled touch.
            if (m_pressed && window) {
                m_pressed = false;
                if (m_options.observer) m_options.observer->touchWillEnd(*window, m_lastPoint, now, true);
                window->sendTouchCancelled(m_lastPoint, now);
            }
            return true;
        case Type::KeyDown: {
            const UIKey& press = event.key;
            if (press.code == static_cast<UIKeyCode>('q') && press.has(UIKeyModifierControl)) {
                if (window && m_options.observer) m_options.observer->windowWillClose(*window, now);
                return false;
            }
            if (!window) return true;
            if (m_options.observer && m_options.observer->keyWillBePressed(*window, press, now)) return true;
            bool taken = window->sendKey(press, now) != UIKeyDelivery::Ignored;
            if (m_options.observer) m_options.observer->keyWasPressed(*window, press, taken, now);
            return true;
        }
        case Type::Text:
            if (window && window->editingField() && m_options.observer)
                m_options.observer->textWillBeTyped(*window, event.text, now);
            if (window) window->sendText(event.text);
            return true;
        case Type::Composition:
            if (window) window->sendMarkedText(event.text);
            return true;
        case Type::Wheel:
            if (window) window->sendWheel(toPoints(event.x, event.y), -event.wheel * 40);
            return true;
        case Type::Hover:
            if (window && m_options.observer)
                m_options.observer->pointerMoved(*window, toPoints(event.x, event.y), now);
            return true;
        case Type::ButtonDown:
            if (!window) return true;
            m_lastPoint = toPoints(event.x, event.y);
            // A press the observer takes is not the app's, nor is what follows it until release.
            m_pressed = !(m_options.observer &&
                          m_options.observer->pointerWillPress(*window, m_lastPoint, event.modifiers, now));
            if (!m_pressed) return true;
            if (m_options.observer) m_options.observer->touchWillBegin(*window, m_lastPoint, now);
            window->sendTouchBegan(m_lastPoint, now);
            return true;
        case Type::Motion:
            if (!m_pressed || !window) return true;
            m_lastPoint = toPoints(event.x, event.y);
            window->sendTouchMoved(m_lastPoint, now);
            return true;
        case Type::ButtonUp:
            if (!m_pressed || !window) return true;
            m_pressed = false;
            m_lastPoint = toPoints(event.x, event.y);
            if (m_options.observer) m_options.observer->touchWillEnd(*window, m_lastPoint, now, false);
            window->sendTouchEnded(m_lastPoint, now);
            return true;
        }
        return true;
    }

    WindowOptions m_options;
    double m_frameInterval = 1.0 / 60;
    double m_frameDue = 0;
    double m_lastFrame = -kNever;
    static constexpr double kFrameAfterInput = 0.004;
    std::unique_ptr<X11Window> m_window;
    std::unique_ptr<AtspiBridge> m_accessibility; // while assistive tools can listen
    std::vector<pollfd> m_watched;                // what the bridge waits on
    WindowBuffer m_buffer;                        // the one the frame draws into
    CanvasPlacement m_placement;
    std::shared_ptr<Bitmap> m_frame;
    bool m_uploadAll = false; // the buffer holds a frame that the window has not shown whole
    FrameStatistics m_stats;
    FramePipeline m_pipeline{kCanvas};
    std::vector<PixelRect> m_dirty;
    bool m_firstFrameShown = false;
    bool m_wasStill = false; // nothing moved after the last frame
    bool m_pressed = false;
    bool m_discreteInput = false; // a press, a release, a key or text came since the last frame
    CGPoint m_lastPoint;
    PixelRect m_inputRect;
    std::string m_reportedScreen;
    std::string m_reportedFocus;
};

} // namespace

int runWindow(const std::string& delegateClassName, const WindowOptions& options) {
    beginLoadingFonts();
    WindowHost host(options);
    std::string error;
    if (!host.open(error)) {
        std::fprintf(stderr,
                     "orvalo: cannot open a window (%s); to run the app without a display, use `orvalo flow "
                     "FILE.yaml`\n",
                     error.empty() ? "no display" : error.c_str());
        return 1;
    }
    DispatchQueue::main().setClock(options.wallStart ? std::make_shared<MonotonicClock>(*options.wallStart)
                                                     : std::make_shared<MonotonicClock>());
    launchApplication(delegateClassName);
    return host.run();
}

} // namespace platform
