#include "platform/host/WindowHost.h"

#include "platform/animation/DamageTracker.h"
#include "platform/animation/LayerRenderer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/host/AppLauncher.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Translates SDL's events into touches and keys for the window, and presents frames drawn by
// the layer renderer through SDL's window surface, without any GPU stack.
class WindowHost {
public:
    WindowHost(double scale) : m_requestedScale(scale) {}
    ~WindowHost() {
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    bool open(std::string& error) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = SDL_GetError();
            return false;
        }
        double scale = m_requestedScale;
        if (scale <= 0) {
            SDL_Rect usable{0, 0, 0, 0};
            scale = 1;
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
                scale = std::clamp(std::min(usable.w / 390.0, (usable.h - 40) / 844.0), 0.5, 2.0);
        }
        m_pointScale = scale;
        int w = static_cast<int>(std::lround(390 * scale));
        int h = static_cast<int>(std::lround(844 * scale));
        m_window = SDL_CreateWindow("Orvalo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) {
            error = SDL_GetError();
            return false;
        }
        SDL_StartTextInput();
        return true;
    }

    int run() {
        auto window = appWindow();
        if (window) installDamageHandler(*window);
        bool running = true;
        m_fullRedraw = true;
        while (running) {
            DispatchQueue::main().runDue();
            window = appWindow();
            if (window && window.get() != m_damageSource) installDamageHandler(*window);
            if (window) window->layoutIfNeeded();
            double now = DispatchQueue::main().clock().now();
            bool animating = window && window->layer().treeHasAnimations();
            if (window && (m_fullRedraw || !m_damage.empty() || animating)) present(*window, now);

            int timeout = -1;
            if (animating)
                timeout = 16;
            else if (auto deadline = DispatchQueue::main().nextDeadline())
                timeout = std::max(0, static_cast<int>(std::ceil((*deadline - now) * 1000)));
            SDL_Event event;
            if (!(timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout))) continue;
            do {
                running = handle(event, window) && running;
            } while (SDL_PollEvent(&event));
        }
        return 0;
    }

private:
    std::shared_ptr<UIWindow> appWindow() {
        auto windows = (UIApplication::sharedApplication() ? UIApplication::sharedApplication()->windows()
                                                           : std::vector<std::shared_ptr<UIWindow>>{});
        return windows.empty() ? nullptr : windows.front();
    }

    void installDamageHandler(UIWindow& window) {
        m_damageSource = &window;
        window.layer().setDamageHandler([this](const CGRect& rect) { m_damage.push_back(rect); });
        m_fullRedraw = true;
    }

    void present(UIWindow& window, double now) {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        if (!surface) return;
        double pixelScale = surface->w / 390.0;
        if (!m_frame || m_frame->width() != surface->w || m_frame->height() != surface->h) {
            m_frame = std::make_shared<Bitmap>(surface->w, surface->h, pixelScale);
            m_fullRedraw = true;
        }
        DamageTracker tracker(CGRect(0, 0, 390, 844));
        if (m_fullRedraw) tracker.add(CGRect(0, 0, 390, 844));
        for (auto& rect : m_damage)
            tracker.add(rect);
        m_damage.clear();
        m_renderer.addAnimationDamage(window.layer(), now, tracker);
        auto rects = tracker.take();
        m_fullRedraw = false;
        if (rects.empty()) return;
        {
            GraphicsContext context(*m_frame);
            for (auto& rect : rects)
                m_renderer.render(window.layer(), context, now, rect);
        }
        m_frame->flush();
        std::vector<SDL_Rect> dirty;
        SDL_LockSurface(surface);
        for (auto& rect : rects) {
            int x0 = std::max(0, static_cast<int>(std::floor(rect.minX() * pixelScale)));
            int y0 = std::max(0, static_cast<int>(std::floor(rect.minY() * pixelScale)));
            int x1 = std::min(surface->w, static_cast<int>(std::ceil(rect.maxX() * pixelScale)));
            int y1 = std::min(surface->h, static_cast<int>(std::ceil(rect.maxY() * pixelScale)));
            if (x1 <= x0 || y1 <= y0) continue;
            copyRows(surface, x0, y0, x1, y1);
            dirty.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        SDL_UnlockSurface(surface);
        if (!dirty.empty())
            SDL_UpdateWindowSurfaceRects(m_window, dirty.data(), static_cast<int>(dirty.size()));
    }

    void copyRows(SDL_Surface* surface, int x0, int y0, int x1, int y1) {
        const std::uint8_t* source = m_frame->data();
        int sourceStride = m_frame->stride();
        auto* target = static_cast<std::uint8_t*>(surface->pixels);
        bool sameFormat = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0x00FF0000 &&
                          surface->format->Gmask == 0x0000FF00 && surface->format->Bmask == 0x000000FF;
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* from = source + y * sourceStride + x0 * 4;
            std::uint8_t* to = target + y * surface->pitch + x0 * surface->format->BytesPerPixel;
            if (sameFormat) {
                std::memcpy(to, from, static_cast<size_t>(x1 - x0) * 4);
                continue;
            }
            for (int x = x0; x < x1; ++x, from += 4, to += surface->format->BytesPerPixel) {
                std::uint32_t argb;
                std::memcpy(&argb, from, 4);
                std::uint32_t pixel =
                    SDL_MapRGB(surface->format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
                std::memcpy(to, &pixel, static_cast<size_t>(surface->format->BytesPerPixel));
            }
        }
    }

    CGPoint toPoints(int x, int y) const { return {x / m_pointScale, y / m_pointScale}; }

    bool handle(const SDL_Event& event, const std::shared_ptr<UIWindow>& window) {
        double now = DispatchQueue::main().clock().now();
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                m_fullRedraw = true;
            return true;
        case SDL_KEYDOWN: {
            auto key = event.key.keysym;
            if (key.sym == SDLK_q && (key.mod & KMOD_CTRL)) return false;
            if (key.sym == SDLK_BACKSPACE)
                if (auto* field = dynamic_cast<UITextField*>(UIResponder::currentFirstResponder()))
                    field->deleteBackward();
            return true;
        }
        case SDL_TEXTINPUT:
            if (auto* field = dynamic_cast<UITextField*>(UIResponder::currentFirstResponder()))
                field->insertText(event.text.text);
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !window)
                return true;
            window->sendTouchBegan(toPoints(event.button.x, event.button.y), now);
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK) ||
                !window)
                return true;
            window->sendTouchMoved(toPoints(event.motion.x, event.motion.y), now);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !window)
                return true;
            window->sendTouchEnded(toPoints(event.button.x, event.button.y), now);
            return true;
        default:
            return true;
        }
    }

    double m_requestedScale;
    double m_pointScale = 1;
    SDL_Window* m_window = nullptr;
    std::shared_ptr<Bitmap> m_frame;
    LayerRenderer m_renderer;
    std::vector<CGRect> m_damage;
    const UIWindow* m_damageSource = nullptr;
    bool m_fullRedraw = true;
};

} // namespace

int runWindow(const std::string& delegateClassName, double scale) {
    WindowHost host(scale);
    std::string error;
    if (!host.open(error)) {
        std::fprintf(stderr,
                     "orvalo: cannot open a window (%s); to run the app without a display, use `orvalo flow "
                     "FILE.yaml`\n",
                     error.c_str());
        return 1;
    }
    DispatchQueue::main().setClock(std::make_shared<MonotonicClock>());
    launchApplication(delegateClassName);
    return host.run();
}

} // namespace platform
