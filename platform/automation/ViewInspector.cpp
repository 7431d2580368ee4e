/*
 * Turns a window's pointer, press and key events into an overlay and a clipboard text. Each
 * pointer move looks up the view afresh, places the outline and caption layers, and leaves the
 * caption's words in m_text, which drawLayer paints later. The caption and Ctrl+click both ask
 * stepAt, so as long as the views do not change, the step shown is the step copied. F12 flips
 * m_showing, which governs drawing and clicks alike.
 */
#include "platform/automation/ViewInspector.h"

#include "platform/automation/Flow.h"
#include "platform/automation/ViewQuery.h"
#include "platform/automation/tap_steps.h"
#include "platform/foundation/number_text.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

constexpr UIColor kOutline{1, 0.18, 0.57, 1};
constexpr UIColor kCaptionBackground{0.1, 0.1, 0.12, 0.88};
constexpr CGFloat kPadding = 6, kMargin = 4, kCaptionWidth = 374;

// Drops needless zeros: 44 prints as "44" and 0.5 as "0.5", with at most six significant digits.
std::string pointText(CGFloat value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

ViewInspector::ViewInspector(bool verbose)
    : m_verbose(verbose), m_overlay(CALayer::layer()), m_outline(CALayer::layer()),
      m_caption(CALayer::layer()) {
    m_overlay->setFrame(CGRect(CGPoint{}, UIWindow::screenSize));
    m_outline->setBorderWidth(2);
    m_outline->setBorderColor(kOutline);
    m_caption->setBackgroundColor(kCaptionBackground);
    m_caption->setCornerRadius(6);
    // Makes the caption's drawing come to drawLayer; the outline needs none, being only a border.
    m_caption->setDelegate(this);
    m_text.setFont(UIFont::systemFontOfSize(12));
    m_text.setTextColor(UIColor::whiteColor());
    m_text.setNumberOfLines(0);
    m_overlay->addSublayer(m_outline);
    // Added after the outline so that the caption lies over it where they overlap.
    m_overlay->addSublayer(m_caption);
    // Hidden until a first pointer position gives it something to outline.
    m_overlay->setHidden(true);
}

std::string ViewInspector::describe(const UIView& view) {
    std::string text = view.className();
    if (!view.outletName().empty()) text += " '" + oneLine(view.outletName()) + "'";
    if (auto shown = displayedText(view)) text += " " + yamlQuoted(*shown);
    text += " tag " + std::to_string(view.tag());
    CGRect frame = frameInWindow(view);
    return text + " (" + pointText(frame.minX()) + ", " + pointText(frame.minY()) + ", " +
           pointText(frame.width()) + " × " + pointText(frame.height()) + ")";
}

std::shared_ptr<UIView> ViewInspector::viewUnder(UIWindow& window, CGPoint point) {
    auto top = window.topViewController();
    // The top screen is tried first. The whole window is searched only when there is no screen or
    // the point finds nothing on it.
    if (auto view = top ? viewAt(top->view(), point) : nullptr) return view;
    return viewAt(window.sharedAs<UIView>(), point);
}

std::optional<std::string> ViewInspector::stepAt(UIWindow& window, CGPoint point) {
    auto view = viewUnder(window, point);
    auto top = window.topViewController();
    if (!view) return std::nullopt;
    if (top && (view == top->view() || view->isDescendantOfView(top->view().get())))
        return stepNaming(window, top->view(), *view);
    // Outside the screen flows search: the tab bar, which selectTab reaches.
    auto step = tapStep(window, point);
    // Any other kind of step is dropped. The leading dash makes the text a list item, like those
    // from stepNaming.
    if (step && step->rfind("selectTab: ", 0) == 0) return "- " + *step;
    return std::nullopt;
}

void ViewInspector::outline(UIWindow& window, CGPoint point) {
    auto view = viewUnder(window, point);
    // Runs before the early return, so moving off all views also removes the previous outline.
    m_overlay->setHidden(!m_showing || !view);
    if (!view || !m_showing) return;
    CGRect frame = frameInWindow(*view);
    m_outline->setFrame(frame);
    auto step = stepAt(window, point);
    m_text.setText(describe(*view) + "\n" + (step ? "Ctrl+click copies " + *step : "no step names it"));
    // Wrapped at 362 points, the greatest width less the padding on both sides, which is also the
    // room drawLayer leaves.
    CGSize size = m_text.sizeThatFits({kCaptionWidth - 2 * kPadding, 0});
    CGSize box{std::min(kCaptionWidth, size.width + 2 * kPadding), size.height + 2 * kPadding};
    // Below the view when there is room, else above it, inside the window.
    CGRect bounds = window.bounds();
    // With a view from 560 to 600, a caption 60 high and a window ending at 640, below would reach
    // 664, so the caption's top goes to 560 - 4 - 60 = 496.
    double y = frame.maxY() + kMargin + box.height <= bounds.maxY() ? frame.maxY() + kMargin
                                                                    : frame.minY() - kMargin - box.height;
    // The clamp needs its lower bound not above its upper one, so the widest caption requires a
    // window at least 382 points wide.
    double x = std::clamp(frame.minX(), bounds.minX() + kMargin, bounds.maxX() - kMargin - box.width);
    m_caption->setFrame(
        CGRect(x, std::clamp(y, bounds.minY(), bounds.maxY() - box.height), box.width, box.height));
    m_caption->setNeedsDisplay();
}

void ViewInspector::drawLayer(CALayer& layer, GraphicsContext& context) {
    CGRect bounds = layer.bounds();
    m_text.draw(context, CGRect(bounds.minX() + kPadding, bounds.minY() + kPadding,
                                bounds.width() - 2 * kPadding, bounds.height() - 2 * kPadding));
}

void ViewInspector::pointerMoved(UIWindow& window, CGPoint point, double) {
    m_pointer = point;
    outline(window, point);
}

// Returning true keeps the press from the app. That happens even when no step names the view, in
// which case the clipboard is left alone.
bool ViewInspector::pointerWillPress(UIWindow& window, CGPoint point, std::uint16_t modifiers, double) {
    if (!m_showing || !(modifiers & UIKeyModifierControl)) return false;
    auto step = stepAt(window, point);
    if (step) UIPasteboard::generalPasteboard().setString(*step);
    if (m_verbose)
        std::fprintf(stderr, "orvalo: inspector: %s\n",
                     step ? ("copied " + *step).c_str() : "no step names it");
    return true;
}

bool ViewInspector::keyWillBePressed(UIWindow& window, const UIKey& key, double) {
    if (key.code != UIKeyCode::F12 || key.modifierFlags != 0) return false;
    // Repeats from a held key are consumed without switching, or the overlay would flicker.
    if (key.repeat) return true;
    m_showing = !m_showing;
    // The remembered position brings the outline back without waiting for the pointer to move.
    if (m_showing && m_pointer)
        outline(window, *m_pointer);
    else
        m_overlay->setHidden(true);
    return true;
}

} // namespace platform
