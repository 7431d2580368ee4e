#pragma once

#include "platform/ui/UIControl.h"

#include <optional>

// A single-precision value in [minimumValue, maximumValue], chosen by dragging the thumb.
// Only the user's drag sends UIControlEventValueChanged; setting the value from code does not.
class UISlider : public UIControl {
    ORVALO_CLASS(UISlider)
public:
    UISlider();
    explicit UISlider(const CGRect& frame);

    float value() const { return m_value; }
    void setValue(float value);
    void setValue(float value, bool animated);
    float minimumValue() const { return m_minimumValue; }
    void setMinimumValue(float value);
    float maximumValue() const { return m_maximumValue; }
    void setMaximumValue(float value);
    // Whether a drag reports every change or only the value it ends on.
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    // What the flow runner does for a drag to value: set it, then send the change action.
    void setValueAsUserDrag(float value);

    // How far one press of an arrow key moves the value, as a drag by that much would; 0 (the
    // default) means a tenth of the range.
    float stepValue() const { return m_stepValue; }
    void setStepValue(float step) { m_stepValue = step; }
    // One step up or down, as a drag: clamped, and the change action sent when the value moved.
    void accessibilityIncrement();
    void accessibilityDecrement();

    std::optional<UIColor> minimumTrackTintColor() const { return m_minimumTrackTint; }
    void setMinimumTrackTintColor(std::optional<UIColor> colour);
    std::optional<UIColor> maximumTrackTintColor() const { return m_maximumTrackTint; }
    void setMaximumTrackTintColor(std::optional<UIColor> colour);
    std::optional<UIColor> thumbTintColor() const { return m_thumbTint; }
    void setThumbTintColor(std::optional<UIColor> colour);

    CGRect trackRectForBounds(const CGRect& bounds) const;
    CGRect thumbRectForBounds(const CGRect& bounds) const;
    // The value under x in this view's coordinates.
    float valueAtX(CGFloat x) const;

    bool beginTrackingWithTouch(const UITouch& touch, const UIEvent* event) override;
    bool continueTrackingWithTouch(const UITouch& touch, const UIEvent* event) override;
    void endTrackingWithTouch(const UITouch* touch, const UIEvent* event) override;

    CGSize sizeThatFits(CGSize size) const override;
    void draw(platform::GraphicsContext& context, const CGRect& rect) override;
    void tintColorDidChange() override { setNeedsDisplay(); }

private:
    void dragTo(const UITouch& touch, bool final);
    void stepBy(float direction);

    float m_value = 0;
    float m_minimumValue = 0;
    float m_maximumValue = 1;
    bool m_continuous = true;
    float m_stepValue = 0;
    float m_valueAtDragStart = 0;
    std::optional<UIColor> m_minimumTrackTint;
    std::optional<UIColor> m_maximumTrackTint;
    std::optional<UIColor> m_thumbTint;
};
