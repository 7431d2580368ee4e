/*
 * Keeps a number between two bounds and maps it to and from a horizontal position on a track. A
 * touch passes from the tracking methods to dragTo, which turns its x into a value with valueAtX
 * and stores it with setValue. setValue only clamps, stores and asks for a redraw; dragTo, stepBy
 * and setValueAsUserDrag send the change action after calling it. Drawing runs the mapping the
 * other way, from the value to the thumb's rectangle.
 */
#include "platform/ui/UISlider.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/PropertyParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr CGFloat kThumbDiameter = 28;
constexpr CGFloat kTrackHeight = 4;

} // namespace

ORVALO_REGISTER_CLASS(UISlider, UIControl) {
    c.property("minimumValue", &UISlider::setMinimumValue);
    c.property("maximumValue", &UISlider::setMaximumValue);
    // The value is clamped to the bounds in force when it is applied: 40 applied while the maximum
    // is still the default 1 becomes 1, and raising the maximum later does not bring 40 back.
    c.customProperty("value", [](UISlider& slider, std::string_view text) {
        auto parsed = platform::PropertyParser<double>::parse(text);
        if (!parsed.value) return parsed.error;
        slider.setValue(*parsed.value);
        return std::string();
    });
    c.property("continuous", &UISlider::setContinuous);
    c.property("stepValue", &UISlider::setStepValue);
    c.property("minimumTrackTintColor", &UISlider::setMinimumTrackTintColor);
    c.property("maximumTrackTintColor", &UISlider::setMaximumTrackTintColor);
    c.property("thumbTintColor", &UISlider::setThumbTintColor);
}

UISlider::UISlider() = default;

UISlider::UISlider(const CGRect& frame) : UISlider() {
    setFrame(frame);
}

void UISlider::setValue(double value) {
    // std::clamp would hand a NaN straight through, since both of its comparisons are false.
    if (std::isnan(value)) return;
    value = std::clamp(value, m_minimumValue, m_maximumValue);
    if (value == m_value) return;
    m_value = value;
    setNeedsDisplay();
}

void UISlider::setValue(double value, bool) {
    setValue(value);
}

// Pushes the maximum up if needed, because std::clamp requires ordered bounds. With bounds 0 to 1
// and value 0, a minimum of 5 gives bounds 5 to 5 and value 5. The redraw is asked for even when
// the value stays, since the thumb's position depends on the bounds too.
void UISlider::setMinimumValue(double value) {
    m_minimumValue = value;
    m_maximumValue = std::max(m_maximumValue, value);
    setValue(m_value);
    setNeedsDisplay();
}

void UISlider::setMaximumValue(double value) {
    m_maximumValue = value;
    m_minimumValue = std::min(m_minimumValue, value);
    setValue(m_value);
    setNeedsDisplay();
}

// Sends the action even when the value did not change, unlike stepBy and dragTo.
void UISlider::setValueAsUserDrag(double value) {
    setValue(value);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::accessibilityIncrement() {
    stepBy(1);
}

void UISlider::accessibilityDecrement() {
    stepBy(-1);
}

void UISlider::stepBy(double direction) {
    // A range of 0 to 50 with no step set moves by 5. From 48 a step up stops at 50, and the next
    // one changes nothing and sends nothing.
    double step = m_stepValue > 0 ? m_stepValue : (m_maximumValue - m_minimumValue) / 10;
    double before = m_value;
    setValue(m_value + direction * step);
    if (m_value != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::setMinimumTrackTintColor(std::optional<UIColor> colour) {
    m_minimumTrackTint = colour;
    setNeedsDisplay();
}

void UISlider::setMaximumTrackTintColor(std::optional<UIColor> colour) {
    m_maximumTrackTint = colour;
    setNeedsDisplay();
}

void UISlider::setThumbTintColor(std::optional<UIColor> colour) {
    m_thumbTint = colour;
    setNeedsDisplay();
}

// The inset of half a thumb keeps the thumb inside rect at both ends. A rect 128 wide starting at
// 0 gives a track from 14 to 114.
CGRect UISlider::trackRectForBounds(const CGRect& rect) const {
    CGFloat inset = kThumbDiameter / 2;
    return {rect.minX() + inset, rect.midY() - kTrackHeight / 2,
            std::max<CGFloat>(0, rect.width() - 2 * inset), kTrackHeight};
}

CGRect UISlider::thumbRectForBounds(const CGRect& rect) const {
    CGRect track = trackRectForBounds(rect);
    double span = m_maximumValue - m_minimumValue;
    // Equal bounds would divide zero by zero, so the thumb then rests at the left end. On a track
    // from 14 to 114 with bounds 0 to 1, the value 0.25 puts the thumb's centre at 39.
    CGFloat fraction = span > 0 ? (m_value - m_minimumValue) / span : 0;
    CGFloat x = track.minX() + fraction * track.width();
    return {x - kThumbDiameter / 2, rect.midY() - kThumbDiameter / 2, kThumbDiameter, kThumbDiameter};
}

// The inverse of thumbRectForBounds: on a view 128 wide, x = 64 is (64 - 14) / 100, half of the
// range. Positions beyond the track give the nearer bound, and a track without width gives the
// minimum.
double UISlider::valueAtX(CGFloat x) const {
    CGRect track = trackRectForBounds(bounds());
    CGFloat fraction = track.width() > 0 ? std::clamp((x - track.minX()) / track.width(), 0.0, 1.0) : 0;
    return m_minimumValue + fraction * (m_maximumValue - m_minimumValue);
}

void UISlider::dragTo(const UITouch& touch, bool final) {
    double before = m_value;
    setValue(valueAtX(touch.locationInView(this).x));
    // When continuous, each touch that alters the value reports it. Otherwise only the last touch
    // can, and it compares with the value at the start, so a drag that returns there reports
    // nothing.
    bool changed = m_continuous ? m_value != before : final && m_value != m_valueAtDragStart;
    if (changed) sendActionsForControlEvents(UIControlEventValueChanged);
}

bool UISlider::beginTrackingWithTouch(const UITouch& touch, const UIEvent*) {
    // Must be saved before dragTo, which moves the value to the touch at once.
    m_valueAtDragStart = m_value;
    dragTo(touch, false);
    return true;
}

bool UISlider::continueTrackingWithTouch(const UITouch& touch, const UIEvent*) {
    dragTo(touch, false);
    return true;
}

void UISlider::endTrackingWithTouch(const UITouch* touch, const UIEvent*) {
    // Without a touch the value stays where the last move left it.
    if (touch) dragTo(*touch, true);
}

CGSize UISlider::sizeThatFits(CGSize size) const {
    return {size.width, kThumbDiameter + 3};
}

void UISlider::draw(platform::GraphicsContext& context, const CGRect&) {
    CGRect area = bounds();
    CGRect track = trackRectForBounds(area);
    CGRect thumb = thumbRectForBounds(area);
    // Painted back to front: the whole track, the filled part up to the thumb's centre, the shadow
    // one point lower, then the thumb.
    context.fillRoundedRect(track, kTrackHeight / 2, m_maximumTrackTint.value_or(UIColor::white(0.47, 0.32)));
    CGRect filled = {track.minX(), track.minY(), std::max<CGFloat>(0, thumb.midX() - track.minX()),
                     track.height()};
    if (!filled.isEmpty())
        context.fillRoundedRect(filled, kTrackHeight / 2, m_minimumTrackTint.value_or(tintColor()));
    UIColor thumbColour = m_thumbTint.value_or(UIColor::whiteColor());
    if (!isEnabled()) thumbColour = thumbColour.withAlpha(thumbColour.alpha * 0.5);
    context.fillRoundedRect(thumb.offsetBy(0, 1), kThumbDiameter / 2, UIColor::white(0, 0.15));
    context.fillRoundedRect(thumb, kThumbDiameter / 2, thumbColour);
}

std::optional<std::string> UISlider::defaultAccessibilityValue() const {
    // The shortest form of a double fits well within 32 characters. std::to_chars writes no
    // terminating zero, so the string is built from the range it filled.
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, m_value).ptr;
    return std::string(text, end);
}

UIAccessibilityTraits UISlider::defaultAccessibilityTraits() const {
    UIAccessibilityTraits traits = UIAccessibilityTraitAdjustable;
    if (!isEnabled()) traits |= UIAccessibilityTraitNotEnabled;
    return traits;
}
