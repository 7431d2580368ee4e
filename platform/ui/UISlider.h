#pragma once

#include "platform/ui/UIControl.h"

#include <optional>

// A value in [minimumValue, maximumValue], chosen by dragging the thumb. It is held in double
// precision, so that a slider over any amount of money stays exact in whole dollars; a single-
// precision value rounds past 2^24.
// Only the user's drag sends UIControlEventValueChanged; setting the value from code does not.
class UISlider : public UIControl {
    ORVALO_CLASS(UISlider)
public:
    UISlider();
    explicit UISlider(const CGRect& frame);

    double value() const { return m_value; }
    void setValue(double value);
    void setValue(double value, bool animated);
    double minimumValue() const { return m_minimumValue; }
    void setMinimumValue(double value);
    double maximumValue() const { return m_maximumValue; }
    void setMaximumValue(double value);
    // Whether a drag reports every change or only the value it ends on.
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    // What the flow runner does for a drag to value: set it, then send the change action.
    void setValueAsUserDrag(double value);

    // How far one press of an arrow key moves the value, as a drag by that much would; 0 (the
    // default) means a tenth of the range.
    double stepValue() const { return m_stepValue; }
    void setStepValue(double step) { m_stepValue = step; }
    // One step up or down, as a drag: clamped, and the change action sent when the value moved.
    void accessibilityIncrement() override;
    void accessibilityDecrement() override;

    void setMinimumTrackTintColor(std::optional<UIColor> colour);
    void setMaximumTrackTintColor(std::optional<UIColor> colour);
    void setThumbTintColor(std::optional<UIColor> colour);

    CGRect trackRectForBounds(const CGRect& bounds) const;
    CGRect thumbRectForBounds(const CGRect& bounds) const;
    // The value under x in this view's coordinates.
    double valueAtX(CGFloat x) const;

    bool beginTrackingWithTouch(const UITouch& touch, const UIEvent* event) override;
    bool continueTrackingWithTouch(const UITouch& touch, const UIEvent* event) override;
    void endTrackingWithTouch(const UITouch* touch, const UIEvent* event) override;

    CGSize sizeThatFits(CGSize size) const override;
    void draw(platform::GraphicsContext& context, const CGRect& rect) override;
    void tintColorDidChange() override { setNeedsDisplay(); }

protected:
    // Adjustable, with its value as the shortest text that reads back as it ("96.4").
    bool defaultIsAccessibilityElement() const override { return true; }
    std::optional<std::string> defaultAccessibilityValue() const override;
    UIAccessibilityTraits defaultAccessibilityTraits() const override;

private:
    void dragTo(const UITouch& touch, bool final);
    void stepBy(double direction);

    double m_value = 0;
    double m_minimumValue = 0;
    double m_maximumValue = 1;
    bool m_continuous = true;
    double m_stepValue = 0;
    double m_valueAtDragStart = 0;
    std::optional<UIColor> m_minimumTrackTint;
    std::optional<UIColor> m_maximumTrackTint;
    std::optional<UIColor> m_thumbTint;
};
