#include "platform/host/WindowHost.h"

#include "platform/animation/DamageTracker.h"
#include "platform/animation/LayerRenderer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/host/AppLauncher.h"
#include "platform/host/WindowObserver.h"
#include "platform/host/key_input.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/resource.h>

namespace platform {

namespace {

constexpr CGRect kCanvas{CGPoint{}, UIWindow::screenSize};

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
// only the damaged rectangles are drawn and uploaded. Between frames it sleeps until the next
// input or the main queue's next deadline.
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
        m_pointScale = scale;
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

    int run(std::chrono::steady_clock::time_point started) {
        bool running = true;
        while (running) {
            DispatchQueue::main().runDue();
            auto window = mainWindow();
            if (window && window.get() != m_damageSource) watch(*window);
            if (window) window->layoutIfNeeded();
            double now = DispatchQueue::main().clock().now();
            bool animating = window && (window->layer().treeHasAnimations() ||
                                        TransitionCoordinator::shared().isTransitionRunning());
            if (window && (m_fullRedraw || !m_damage.empty() || animating)) {
                present(*window, now);
                if (!m_firstFrameShown) {
                    m_firstFrameShown = true;
                    report(
                        "first frame drawn %.0f ms after start",
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                            .count());
                }
                m_lastFrame = now;
            }
            reportScreen(window);
            placeInputMethod();

            // Sleep until the next frame while something moves, else until input or due work.
            int timeout = -1;
            if (animating)
                timeout =
                    std::max(1, static_cast<int>(std::lround((m_lastFrame + m_frameInterval - now) * 1000)));
            if (auto deadline = DispatchQueue::main().nextDeadline()) {
                int untilDue = std::max(0, static_cast<int>(std::ceil((*deadline - now) * 1000)));
                timeout = timeout < 0 ? untilDue : std::min(timeout, untilDue);
            }
            SDL_Event event;
            if (!(timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout))) continue;
            // A burst of events is handled in one go, and only then is a frame drawn.
            do {
                running = handle(event, window) && running;
            } while (running && SDL_PollEvent(&event));
        }
        tearDownApplication();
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

    void watch(UIWindow& window) {
        m_damageSource = &window;
        window.layer().setDamageHandler([this](const CGRect& rect) { m_damage.push_back(rect); });
        m_fullRedraw = true;
    }

    void present(UIWindow& window, double now) {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        if (!surface) return;
        double pixelScale = surface->w / kCanvas.width();
        if (!m_frame || m_frame->width() != surface->w || m_frame->height() != surface->h) {
            m_frame = std::make_shared<Bitmap>(surface->w, surface->h, pixelScale);
            m_fullRedraw = true;
        }
        m_tracker.setArea(kCanvas);
        if (m_fullRedraw) m_tracker.addAll();
        for (auto& rect : m_damage)
            m_tracker.add(rect);
        m_damage.clear();
        m_renderer.addAnimationDamage(window.layer(), now, m_tracker);
        auto rects = m_tracker.take();
        m_fullRedraw = false;
        if (rects.empty()) return;
        {
            GraphicsContext context(*m_frame);
            for (auto& rect : rects)
                m_renderer.render(window.layer(), context, now, rect);
        }
        m_frame->flush();
        m_dirty.clear();
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        for (auto& rect : rects) {
            int x0 = std::max(0, static_cast<int>(std::floor(rect.minX() * pixelScale)));
            int y0 = std::max(0, static_cast<int>(std::floor(rect.minY() * pixelScale)));
            int x1 = std::min(surface->w, static_cast<int>(std::ceil(rect.maxX() * pixelScale)));
            int y1 = std::min(surface->h, static_cast<int>(std::ceil(rect.maxY() * pixelScale)));
            if (x1 <= x0 || y1 <= y0) continue;
            copyPixels(surface, x0, y0, x1, y1);
            m_dirty.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (!m_dirty.empty())
            SDL_UpdateWindowSurfaceRects(m_window, m_dirty.data(), static_cast<int>(m_dirty.size()));
    }

    // The frame is premultiplied ARGB32 over an opaque background, which is what a 32-bit X
    // visual takes as it is; other surface formats are converted pixel by pixel.
    void copyPixels(SDL_Surface* surface, int x0, int y0, int x1, int y1) {
        const std::uint8_t* source = m_frame->data();
        const int sourceStride = m_frame->stride();
        auto* target = static_cast<std::uint8_t*>(surface->pixels);
        const SDL_PixelFormat* format = surface->format;
        const bool sameLayout = format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000 &&
                                format->Gmask == 0x0000FF00 && format->Bmask == 0x000000FF;
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* from = source + static_cast<std::ptrdiff_t>(y) * sourceStride + x0 * 4;
            std::uint8_t* to =
                target + static_cast<std::ptrdiff_t>(y) * surface->pitch + x0 * format->BytesPerPixel;
            if (sameLayout) {
                std::memcpy(to, from, static_cast<size_t>(x1 - x0) * 4);
                continue;
            }
            for (int x = x0; x < x1; ++x, from += 4, to += format->BytesPerPixel) {
                std::uint32_t argb;
                std::memcpy(&argb, from, 4);
                std::uint32_t pixel =
                    SDL_MapRGB(format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
                std::memcpy(to, &pixel, format->BytesPerPixel);
            }
        }
    }

    CGPoint toPoints(int x, int y) const { return {x / m_pointScale, y / m_pointScale}; }

    // Input methods show their candidates beside the caret of the field being edited.
    void placeInputMethod() {
        UITextField* field = focusedField();
        if (!field) return;
        CGRect caret = field->convertRectToView(field->caretRect(), nullptr);
        SDL_Rect rect{static_cast<int>(std::lround(caret.minX() * m_pointScale)),
                      static_cast<int>(std::lround(caret.minY() * m_pointScale)),
                      static_cast<int>(std::lround(caret.width() * m_pointScale)),
                      static_cast<int>(std::lround(caret.height() * m_pointScale))};
        if (rect.x == m_inputRect.x && rect.y == m_inputRect.y && rect.w == m_inputRect.w &&
            rect.h == m_inputRect.h)
            return;
        m_inputRect = rect;
        SDL_SetTextInputRect(&m_inputRect);
    }

    void scroll(const std::shared_ptr<UIWindow>& window, double dy) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        if (TransitionCoordinator::shared().isTransitionRunning()) return;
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
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                m_fullRedraw = true;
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
            if (UITextField* field = focusedField()) {
                if (window && m_options.observer)
                    m_options.observer->textWillBeTyped(*window, event.text.text, now);
                field->insertText(event.text.text);
            }
            return true;
        case SDL_TEXTEDITING:
            if (UITextField* field = focusedField()) field->setMarkedText(event.edit.text);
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
    double m_pointScale = 1;
    double m_frameInterval = 1.0 / 60;
    double m_lastFrame = 0;
    SDL_Window* m_window = nullptr;
    std::shared_ptr<Bitmap> m_frame;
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
    auto started = std::chrono::steady_clock::now();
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
    return host.run(started);
}

} // namespace platform
