#pragma once

// orvalo --inspect: the window shows, above the app, an outline of the view under the pointer and
// a caption with its class, outlet, text, tag and frame, and the flow step that names it. A click
// with Ctrl held copies that step to the clipboard (the shortest selector that finds the view
// alone, as tapOn when a tap reaches it, else assertVisible) instead of reaching the app; F12 shows
// and hides the overlay. The overlay is layers of its own above the window's (WindowObserver), so
// the app's hit-testing, accessibility and flows never meet it.

#include "platform/animation/CALayer.h"
#include "platform/graphics/TextLayout.h"
#include "platform/host/WindowObserver.h"

#include <memory>
#include <optional>
#include <string>

class UIView;

namespace platform {

class ViewInspector : public WindowObserver, public CALayerDelegate {
public:
    // verbose: say on the error output what each Ctrl+click copied.
    explicit ViewInspector(bool verbose = false);

    bool tracksPointer() const override { return true; }
    void pointerMoved(UIWindow& window, CGPoint point, double time) override;
    bool pointerWillPress(UIWindow& window, CGPoint point, std::uint16_t modifiers, double time) override;
    bool keyWillBePressed(UIWindow& window, const UIKey& key, double time) override;
    std::shared_ptr<CALayer> overlay() override { return m_overlay; }
    void drawLayer(CALayer& layer, GraphicsContext& context) override;

    // The view the pointer at point shows: on the screen that receives touches, else in the
    // window (its tab bar); and the step that names it as the window stands now.
    static std::shared_ptr<UIView> viewUnder(UIWindow& window, CGPoint point);
    static std::optional<std::string> stepAt(UIWindow& window, CGPoint point);
    // What the caption says of a view: class, outlet, text, tag and frame in window points.
    static std::string describe(const UIView& view);

    bool isShowing() const { return m_showing; }

private:
    void outline(UIWindow& window, CGPoint point);

    bool m_verbose;
    bool m_showing = true;
    std::shared_ptr<CALayer> m_overlay; // the window's size, above everything
    std::shared_ptr<CALayer> m_outline;
    std::shared_ptr<CALayer> m_caption;
    TextLayout m_text;
    std::optional<CGPoint> m_pointer;
};

} // namespace platform
