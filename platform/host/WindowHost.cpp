#include "platform/host/WindowHost.h"

#include "platform/animation/DamageTracker.h"
#include "platform/animation/LayerRenderer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/host/AppLauncher.h"
#include "platform/host/WindowObserver.h"
#include "platform/host/canvas_placement.h"
#include "platform/host/key_input.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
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

// What --stats reports: every frame's start, whether the one before it was part of a running
// animation (so the interval between them counts), and how many pixels it redrew.
class FrameStatistics {
public:
    void frame(double start, bool continuing, double pixels, double windowPixels) {
        if (continuing && m_count > 0) m_intervals.push_back((start - m_last) * 1000);
        m_last = start;
        ++m_count;
        m_pixels += pixels;
        m_windowPixels += windowPixels;
    }

    void print(double wallSeconds) const {
        std::vector<double> sorted = m_intervals;
        std::sort(sorted.begin(), sorted.end());
        auto at = [&](double q) {
            return sorted.empty() ? 0.0
                                  : sorted[std::min(sorted.size() - 1,
                                                    static_cast<std::size_t>(q * (sorted.size() - 1) + 0.5))];
        };
        std::fprintf(
            stderr,
            "orvalo: stats: %ld frames in %.1f s; interval while animating median %.1f ms, p90 %.1f ms, "
            "max %.1f ms (%zu intervals); %.1f %% of the window's pixels redrawn per frame; CPU %.1f %%\n",
            m_count, wallSeconds, at(0.5), at(0.9), sorted.empty() ? 0.0 : sorted.back(), sorted.size(),
            m_windowPixels > 0 ? 100 * m_pixels / m_windowPixels : 0.0,
            wallSeconds > 0 ? 100 * cpuSeconds() / wallSeconds : 0.0);
    }

private:
    long m_count = 0;
    double m_last = 0, m_pixels = 0, m_windowPixels = 0;
    std::vector<double> m_intervals;
};

UITextField* focusedField() {
    return dynamic_cast<UITextField*>(UIResponder::currentFirstResponder());
}

// The system clipboard, through SDL, behind the app's pasteboard.
class SystemClipboard final : public PasteboardStore {
public:
    std::optional<std::string> string() const override {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text) return std::nullopt;
        std::string copy(text);
        SDL_free(text);
        return copy;
    }
    void setString(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
};

// Translates SDL's events into touches, wheel scrolls and keys for the app's window, and
// presents frames drawn by the layer renderer through SDL's window surface: no GPU stack, and
// only the damaged rectangles are drawn (straight into the window's buffer when its pixels are
// laid out as the renderer's) and uploaded. Frames follow the display's refresh from each
// frame's start while something moves; otherwise it sleeps until input, the main queue's next
// deadline or the next moment an animation shows a change (a caret's blink).
class WindowHost {
public:
    explicit WindowHost(const WindowOptions& options) : m_options(options) {}
    ~WindowHost() {
        UIPasteboard::generalPasteboard().setStore(nullptr);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    bool open(std::string& error) {
        // Without a display SDL would try its other video drivers, some of which wait for a
        // display server that never comes.
        auto isSet = [](const char* name) {
            const char* value = std::getenv(name);
            return value && *value;
        };
        if (!isSet("SDL_VIDEODRIVER") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
            error = "no display: DISPLAY is not set";
            return false;
        }
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        double scale = m_options.scale;
        if (scale <= 0) {
            SDL_Rect usable{0, 0, 0, 0};
            scale = 1;
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
                scale = std::clamp(std::min(usable.w / kCanvas.width(), (usable.h - 48) / kCanvas.height()),
                                   0.5, 3.0);
        }
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
            m_frameInterval = 1.0 / mode.refresh_rate;
        m_window = SDL_CreateWindow("Orvalo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    static_cast<int>(std::lround(kCanvas.width() * scale)),
                                    static_cast<int>(std::lround(kCanvas.height() * scale)),
                                    SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) {
            error = SDL_GetError();
            return false;
        }
        UIPasteboard::generalPasteboard().setStore(std::make_shared<SystemClipboard>());
        SDL_StartTextInput();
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
            // Half a millisecond early is on time: the wait below rounds up to whole milliseconds.
            if (wanted && now >= m_frameDue - 0.0005) {
                present(*window, now);
                // The next frame is due one refresh after this one started; a frame that ran late
                // starts the count afresh instead of hurrying to catch up.
                m_frameDue =
                    m_frameDue + m_frameInterval > now ? m_frameDue + m_frameInterval : now + m_frameInterval;
                if (!m_firstFrameShown) {
                    m_firstFrameShown = true;
                    report("first frame shown %.0f ms after the process started",
                           secondsSinceProcessStart() * 1000);
                }
                // What this frame shows stays until then (a blinking caret's next step), or changes
                // at once while something moves.
                m_nextChange = m_renderer.nextChange(window->layer(), now);
                m_continuing = m_nextChange <= now;
            }
            // Work that has come due (timers, the ends of animations and what follows them) runs
            // just after a frame rather than just before one, and its layout with it, so the time
            // it takes comes out of the wait for the next frame instead of delaying the one due.
            DispatchQueue::main().runDue();
            window = laidOutWindow();
            wanted = wantsFrame(window.get(), DispatchQueue::main().clock().now());
            reportScreen(window);
            placeInputMethod();

            double wake = wanted || m_continuing ? m_frameDue : std::max(m_nextChange, m_frameDue);
            if (auto deadline = DispatchQueue::main().nextDeadline()) wake = std::min(wake, *deadline);
            int timeout = -1;
            if (wake < kNever)
                timeout = std::max(
                    0, static_cast<int>(std::ceil((wake - DispatchQueue::main().clock().now()) * 1000)));
            SDL_Event event;
            if (!(timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout))) continue;
            // A burst of events is handled in one go, and only then is a frame drawn.
            do {
                running = handle(event, window) && running;
            } while (running && SDL_PollEvent(&event));
        }
        tearDownApplication();
        if (m_options.stats) m_stats.print(DispatchQueue::main().clock().now() - started);
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        report("peak memory %.1f MB", usage.ru_maxrss / 1024.0);
        return 0;
    }

private:
    template <typename... Args> void report(const char* format, Args... args) {
        if (!m_options.verbose) return;
        std::fprintf(stderr, "orvalo: ");
        std::fprintf(stderr, format, args...);
        std::fprintf(stderr, "\n");
    }

    void reportScreen(const std::shared_ptr<UIWindow>& window) {
        if (!m_options.verbose || !window) return;
        auto top = window->topViewController();
        std::string name = top ? top->className() : "";
        if (name == m_reportedScreen) return;
        m_reportedScreen = name;
        report("showing %s", name.c_str());
    }

    // Whether the window shows something new: after a resize or an exposure, where damaged, or
    // where an animation has moved on.
    bool wantsFrame(const UIWindow* window, double now) const {
        return window && (m_fullRedraw || !m_damage.empty() || now >= m_nextChange);
    }

    // The app's window, watched for damage, with its layout up to date.
    std::shared_ptr<UIWindow> laidOutWindow() {
        auto window = mainWindow();
        if (window && window.get() != m_damageSource) watch(*window);
        if (window) window->layoutIfNeeded();
        return window;
    }

    void watch(UIWindow& window) {
        m_damageSource = &window;
        window.layer().setDamageHandler([this](const CGRect& rect) { m_damage.push_back(rect); });
        m_fullRedraw = true;
    }

    void present(UIWindow& window, double now) {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        if (!surface) return;
        if (surface != m_surface || surface->w != m_surfaceWidth || surface->h != m_surfaceHeight)
            adopt(surface);
        if (m_fullRedraw) m_tracker.addAll();
        for (auto& rect : m_damage)
            m_tracker.add(rect);
        m_damage.clear();
        m_renderer.addAnimationDamage(window.layer(), now, m_tracker);
        auto rects = m_tracker.take();
        bool continuing = m_continuing;
        m_continuing = false;
        m_fullRedraw = false;
        if (rects.empty()) return;
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        {
            GraphicsContext context(*m_frame);
            m_renderer.render(window.layer(), context, now, rects);
        }
        m_frame->flush();
        m_dirty.clear();
        double pixels = 0;
        for (auto& rect : rects) {
            CGRect area = m_placement.pixelsFor(rect).intersection(CGRect(0, 0, surface->w, surface->h));
            if (area.isEmpty()) continue;
            SDL_Rect dirty{static_cast<int>(area.minX()), static_cast<int>(area.minY()),
                           static_cast<int>(area.width()), static_cast<int>(area.height())};
            if (!m_drawsInPlace) copyPixels(surface, dirty.x, dirty.y, dirty.x + dirty.w, dirty.y + dirty.h);
            m_dirty.push_back(dirty);
            pixels += area.width() * area.height();
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (!m_dirty.empty())
            SDL_UpdateWindowSurfaceRects(m_window, m_dirty.data(), static_cast<int>(m_dirty.size()));
        m_stats.frame(now, continuing, pixels, double(surface->w) * surface->h);
    }

    // Takes a new window buffer (at start and after a resize): draws straight into it when its
    // pixels are 32-bit XRGB as the renderer's, else into a frame of its own that is converted.
    void adopt(SDL_Surface* surface) {
        m_surface = surface;
        m_surfaceWidth = surface->w;
        m_surfaceHeight = surface->h;
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
        m_placement = CanvasPlacement::fit(kCanvas.size, surface->w, surface->h, windowWidth);
        const SDL_PixelFormat* format = surface->format;
        m_drawsInPlace = format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000 &&
                         format->Gmask == 0x0000FF00 && format->Bmask == 0x000000FF;
        if (m_drawsInPlace)
            m_frame =
                std::make_shared<Bitmap>(static_cast<std::uint8_t*>(surface->pixels), surface->w, surface->h,
                                         surface->pitch, m_placement.scale, PixelFormat::RGB24);
        else
            m_frame = std::make_shared<Bitmap>(surface->w, surface->h, m_placement.scale);
        // Outside the canvas the window stays black.
        m_frame->fill(UIColor::blackColor());
        m_tracker.setArea(kCanvas);
        m_fullRedraw = true;
    }

    // The frame is premultiplied ARGB32 over an opaque background; surfaces of another layout
    // are converted pixel by pixel.
    void copyPixels(SDL_Surface* surface, int x0, int y0, int x1, int y1) {
        const std::uint8_t* source = m_frame->data();
        const int sourceStride = m_frame->stride();
        auto* target = static_cast<std::uint8_t*>(surface->pixels);
        const SDL_PixelFormat* format = surface->format;
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* from = source + static_cast<std::ptrdiff_t>(y) * sourceStride + x0 * 4;
            std::uint8_t* to =
                target + static_cast<std::ptrdiff_t>(y) * surface->pitch + x0 * format->BytesPerPixel;
            for (int x = x0; x < x1; ++x, from += 4, to += format->BytesPerPixel) {
                std::uint32_t argb;
                std::memcpy(&argb, from, 4);
                std::uint32_t pixel =
                    SDL_MapRGB(format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
                std::memcpy(to, &pixel, format->BytesPerPixel);
            }
        }
    }

    CGPoint toPoints(int x, int y) const { return m_placement.canvasPoint(x, y); }

    // Input methods show their candidates beside the caret of the field being edited.
    void placeInputMethod() {
        UITextField* field = focusedField();
        if (!field) return;
        CGRect caret = field->convertRectToView(field->caretRect(), nullptr);
        double perPoint = m_placement.scale / m_placement.pixelsPerWindowUnit;
        SDL_Rect rect{static_cast<int>(std::lround(caret.minX() * perPoint)),
                      static_cast<int>(std::lround(caret.minY() * perPoint)),
                      static_cast<int>(std::lround(caret.width() * perPoint)),
                      static_cast<int>(std::lround(caret.height() * perPoint))};
        if (rect.x == m_inputRect.x && rect.y == m_inputRect.y && rect.w == m_inputRect.w &&
            rect.h == m_inputRect.h)
            return;
        m_inputRect = rect;
        SDL_SetTextInputRect(&m_inputRect);
    }

    void scroll(const std::shared_ptr<UIWindow>& window, double dy) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        if (!window->acceptsInput()) return;
        for (auto view = window->hitTest(toPoints(x, y), nullptr); view; view = view->superviewPointer())
            if (auto scrollView = std::dynamic_pointer_cast<UIScrollView>(view)) {
                scrollView->scrollBy(0, dy);
                return;
            }
    }

    bool handle(const SDL_Event& event, const std::shared_ptr<UIWindow>& window) {
        double now = DispatchQueue::main().clock().now();
        switch (event.type) {
        case SDL_QUIT:
            if (window && m_options.observer) m_options.observer->windowWillClose(*window, now);
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) m_fullRedraw = true;
            // The next frame takes the new buffer, and touches map to the new scale from then on.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                m_surface = nullptr;
                m_fullRedraw = true;
            }
            // A finger that the window loses sight of mid-press is a cancelled touch.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_pressed && window) {
                m_pressed = false;
                if (m_options.observer) m_options.observer->touchWillEnd(*window, m_lastPoint, now, true);
                window->sendTouchCancelled(m_lastPoint, now);
            }
            return true;
        case SDL_KEYDOWN: {
            SDL_Keysym key = event.key.keysym;
            if (key.sym == SDLK_q && (key.mod & KMOD_CTRL)) {
                if (window && m_options.observer) m_options.observer->windowWillClose(*window, now);
                return false;
            }
            if (!window) return true;
            KeyPress press{key.sym, key.mod, event.key.repeat != 0};
            bool taken = deliverKeyPress(*window, press, now);
            if (m_options.observer) m_options.observer->keyWasPressed(*window, press, taken, now);
            return true;
        }
        case SDL_TEXTINPUT:
            if (UITextField* field = focusedField(); field && window && window->acceptsInput()) {
                if (window && m_options.observer)
                    m_options.observer->textWillBeTyped(*window, event.text.text, now);
                field->insertText(event.text.text);
            }
            return true;
        case SDL_TEXTEDITING:
            if (UITextField* field = focusedField(); field && window && window->acceptsInput())
                field->setMarkedText(event.edit.text);
            return true;
        case SDL_MOUSEWHEEL:
            if (window) scroll(window, -event.wheel.preciseY * 40);
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !window)
                return true;
            m_pressed = true;
            m_lastPoint = toPoints(event.button.x, event.button.y);
            if (m_options.observer) m_options.observer->touchWillBegin(*window, m_lastPoint, now);
            window->sendTouchBegan(m_lastPoint, now);
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK) ||
                !window)
                return true;
            if (!m_pressed) return true;
            m_lastPoint = toPoints(event.motion.x, event.motion.y);
            window->sendTouchMoved(m_lastPoint, now);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !window)
                return true;
            if (!m_pressed) return true;
            m_pressed = false;
            m_lastPoint = toPoints(event.button.x, event.button.y);
            if (m_options.observer) m_options.observer->touchWillEnd(*window, m_lastPoint, now, false);
            window->sendTouchEnded(m_lastPoint, now);
            return true;
        default:
            return true;
        }
    }

    WindowOptions m_options;
    double m_frameInterval = 1.0 / 60;
    double m_frameDue = 0;
    bool m_continuing = false;    // the last frame showed an animation that goes on
    double m_nextChange = kNever; // when an animation next changes what the last frame showed
    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;
    int m_surfaceWidth = 0, m_surfaceHeight = 0;
    CanvasPlacement m_placement;
    bool m_drawsInPlace = false;
    std::shared_ptr<Bitmap> m_frame;
    FrameStatistics m_stats;
    LayerRenderer m_renderer;
    DamageTracker m_tracker{kCanvas};
    std::vector<CGRect> m_damage;
    std::vector<SDL_Rect> m_dirty;
    const UIWindow* m_damageSource = nullptr;
    bool m_fullRedraw = true;
    bool m_firstFrameShown = false;
    bool m_pressed = false;
    CGPoint m_lastPoint;
    SDL_Rect m_inputRect{0, 0, 0, 0};
    std::string m_reportedScreen;
};

} // namespace

int runWindow(const std::string& delegateClassName, const WindowOptions& options) {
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
