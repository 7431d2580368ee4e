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
// presents frames drawn by the frame pipeline: no GPU stack, and only the damaged rectangles are
// drawn and uploaded, a band of rows at a time through a strip of at most kWindowStripBytes, since
// the server keeps what the window shows. Frames follow the display's refresh from each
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
            if (m_heldFrame && m_window->isShown()) uploadHeldFrame();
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

    // A frame's damage is drawn band by band into the strip, each band uploaded before the next
    // is drawn. Until the window is shown, only a frame that fits in one band is drawn, and kept
    // there for when it is; a larger one waits.
    void present(UIWindow& window, double now) {
        PixelRect size = m_window->size();
        if (size.width != m_size.width || size.height != m_size.height) adopt(size);
        bool shown = m_window->isShown();
        int rows = windowStripRows(size.width);
        if (!shown && rows < size.height) return;
        bool continuing = m_pipeline.continuing();
        // Only --stats asks what drawing costs: reading a CPU clock is a system call.
        double drawingStarted = m_options.stats ? threadCpuSeconds() : 0;
        std::vector<CGRect> rects;
        {
            auto band = canvasBand(m_window->strip(rows), 0);
            GraphicsContext context(*band, 0, canvasPixels());
            rects = m_pipeline.damage(context, now);
        }
        if (rects.empty() && !m_surround) {
            m_pipeline.endFrame();
            return;
        }
        m_dirty.clear();
        double pixels = 0;
        for (auto& rect : rects) {
            CGRect area = m_placement.pixelsFor(rect).intersection(CGRect(0, 0, size.width, size.height));
            if (area.isEmpty()) continue;
            m_dirty.push_back(PixelRect{static_cast<int>(area.minX()), static_cast<int>(area.minY()),
                                        static_cast<int>(area.width()), static_cast<int>(area.height())});
            pixels += area.width() * area.height();
        }
        std::vector<PixelRect> surround;
        if (std::exchange(m_surround, false)) surround = surroundRects(size);
        // A band waits for the server to have read the one before; a band with nothing to draw
        // is passed over, and does not wait.
        for (int top = 0; top < size.height; top += rows) {
            auto inBand = [&](const PixelRect& r) { return meetsRows(r, top, top + rows); };
            if (std::any_of(m_dirty.begin(), m_dirty.end(), inBand) ||
                std::any_of(surround.begin(), surround.end(), inBand))
                drawBand(window, m_window->strip(rows), top, rects, surround);
        }
        m_pipeline.endFrame();
        m_heldFrame = !shown;
        double drawing = m_options.stats ? threadCpuSeconds() - drawingStarted : 0;
        if (m_options.stats)
            m_stats.frame(now, continuing, pixels, double(size.width) * size.height, drawing);
    }

    // Draws what of the frame's damage, and of the surround still to paint, lies in the band of
    // the strip's rows from the window's row top, and uploads it.
    void drawBand(UIWindow& window, const WindowBuffer& strip, int top, const std::vector<CGRect>& rects,
                  const std::vector<PixelRect>& surround) {
        int bottom = top + strip.height;
        auto meets = [&](const PixelRect& r) { return meetsRows(r, top, bottom); };
        std::vector<PixelRect> shown;
        for (const PixelRect& r : surround)
            if (meets(r)) shown.push_back(r);
        if (!shown.empty()) {
            Bitmap whole(strip.pixels, strip.width, strip.height, strip.stride, 1, PixelFormat::RGB24);
            GraphicsContext context(whole, top, CGSize{CGFloat(strip.width), CGFloat(top + strip.height)});
            for (const PixelRect& r : shown)
                context.clearRect(CGRect(r.x, r.y, r.width, r.height), surroundColour(window));
            whole.flush();
        }
        // The band's rows of the canvas, in points, which the damage is cut to.
        int first = std::max(top, m_placement.originY) - m_placement.originY;
        int last = std::min(bottom, m_placement.originY + m_placement.pixelHeight) - m_placement.originY;
        std::vector<CGRect> inBand;
        if (last > first) {
            CGRect rows(kCanvas.minX(), first / m_placement.scale, kCanvas.width(),
                        (last - first) / m_placement.scale);
            for (const CGRect& rect : rects)
                if (CGRect part = rect.intersection(rows); !part.isEmpty()) inBand.push_back(part);
        }
        if (!inBand.empty()) {
            auto band = canvasBand(strip, top);
            {
                GraphicsContext context(*band, first, canvasPixels());
                m_pipeline.render(context, inBand);
            }
            band->flush();
            for (const PixelRect& r : m_dirty)
                if (meets(r)) shown.push_back(r);
        }
        if (shown.empty() || !m_window->isShown()) return;
        m_window->upload(shown, top);
        noteFirstFrameShown();
    }

    // Whether the rectangle has pixels in the window's rows [top, bottom).
    static bool meetsRows(const PixelRect& r, int top, int bottom) {
        return r.y < bottom && r.y + r.height > top;
    }

    CGSize canvasPixels() const {
        return CGSize{CGFloat(m_placement.pixelWidth), CGFloat(m_placement.pixelHeight)};
    }

    // The canvas's part of the strip when its first row is the window's row top: from the canvas's
    // first column, and from its first row or the strip's, whichever is lower.
    std::unique_ptr<Bitmap> canvasBand(const WindowBuffer& strip, int top) const {
        int skipped = std::clamp(m_placement.originY - top, 0, strip.height - 1);
        int below = std::min(m_placement.originY + m_placement.pixelHeight, top + strip.height);
        int height = std::clamp(below - (top + skipped), 1, strip.height - skipped);
        return std::make_unique<Bitmap>(
            strip.pixels + std::ptrdiff_t(skipped) * strip.stride + std::ptrdiff_t(m_placement.originX) * 4,
            m_placement.pixelWidth, height, strip.stride, m_placement.scale, PixelFormat::RGB24);
    }

    // The window's pixels around the canvas.
    std::vector<PixelRect> surroundRects(const PixelRect& size) const {
        const CanvasPlacement& p = m_placement;
        std::vector<PixelRect> rects{
            {0, 0, size.width, p.originY},
            {0, p.originY + p.pixelHeight, size.width, size.height - p.originY - p.pixelHeight},
            {0, p.originY, p.originX, p.pixelHeight},
            {p.originX + p.pixelWidth, p.originY, size.width - p.originX - p.pixelWidth, p.pixelHeight}};
        std::erase_if(rects, [](const PixelRect& r) { return r.width <= 0 || r.height <= 0; });
        return rects;
    }

    void noteFirstFrameShown() {
        if (m_firstFrameShown) return;
        m_firstFrameShown = true;
        report("first frame shown %.0f ms after the process started", secondsSinceProcessStart() * 1000);
        // Opening the input method reads its compose tables, and the accessibility bridge
        // connects to its bus: neither before the first frame.
        m_window->openInputMethod();
        startAccessibility();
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

    // A frame drawn before the window was shown is still in the strip, whole: it goes up as it is.
    void uploadHeldFrame() {
        m_heldFrame = false;
        m_window->upload({m_window->size()}, 0);
        noteFirstFrameShown();
    }

    // Places the canvas in a window of a new size (at start and after a resize): centred, with
    // the app's background colour around it.
    void adopt(const PixelRect& size) {
        m_size = size;
        m_placement = CanvasPlacement::fit(kCanvas.size, size.width, size.height, size.width);
        m_pipeline.redrawAll();
        m_surround = true;
        m_heldFrame = false;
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
            // What the window lost is drawn again, unless the frame waiting to be shown is whole.
            if (!m_heldFrame) {
                m_pipeline.redrawAll();
                m_surround = true;
            }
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
    PixelRect m_size;                             // of the window the canvas is placed in
    CanvasPlacement m_placement;
    bool m_surround = false;  // the pixels around the canvas are to be painted
    bool m_heldFrame = false; // the strip holds a whole frame that the window has not shown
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
