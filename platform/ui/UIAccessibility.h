#pragma once

// What assistive tools and the keyboard see of an object: whether it is an element of its own,
// the label that names it, the value that changes, a hint of what activating it does, and
// traits that say what kind of thing it is. Views (and tab bar items, which are not views) take
// these from their content by default, as a label is static text named by its text and a button
// is a button named by its title; resource files set them by name where the content says
// nothing, as for a button that shows only an image.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using UIAccessibilityTraits = std::uint32_t;
enum : UIAccessibilityTraits {
    UIAccessibilityTraitNone = 0,
    UIAccessibilityTraitButton = 1 << 0,
    UIAccessibilityTraitLink = 1 << 1,
    UIAccessibilityTraitHeader = 1 << 2,
    UIAccessibilityTraitStaticText = 1 << 3,
    UIAccessibilityTraitImage = 1 << 4,
    UIAccessibilityTraitAdjustable = 1 << 5,
    UIAccessibilityTraitSelected = 1 << 6,
    UIAccessibilityTraitNotEnabled = 1 << 7,
    UIAccessibilityTraitUpdatesFrequently = 1 << 8,
    UIAccessibilityTraitTabBar = 1 << 9, // an item of a tab bar
};

namespace platform {

// Traits written as their names separated by blanks ("button selected"); "none" for none.
// Nothing, with what is wrong, for a name no trait has.
std::optional<UIAccessibilityTraits> accessibilityTraitsNamed(std::string_view text, std::string& error);
std::string nameOfAccessibilityTraits(UIAccessibilityTraits traits);

} // namespace platform

class UIAccessibility {
public:
    virtual ~UIAccessibility() = default;

    bool isAccessibilityElement() const { return m_isElement.value_or(defaultIsAccessibilityElement()); }
    void setIsAccessibilityElement(bool element) { m_isElement = element; }
    std::optional<std::string> accessibilityLabel() const {
        return m_label ? m_label : defaultAccessibilityLabel();
    }
    void setAccessibilityLabel(std::optional<std::string> label) { m_label = std::move(label); }
    std::optional<std::string> accessibilityValue() const {
        return m_value ? m_value : defaultAccessibilityValue();
    }
    void setAccessibilityValue(std::optional<std::string> value) { m_value = std::move(value); }
    const std::optional<std::string>& accessibilityHint() const { return m_hint; }
    void setAccessibilityHint(std::optional<std::string> hint) { m_hint = std::move(hint); }
    UIAccessibilityTraits accessibilityTraits() const {
        return m_traits.value_or(defaultAccessibilityTraits());
    }
    void setAccessibilityTraits(UIAccessibilityTraits traits) { m_traits = traits; }

    // Where the element is, in window points.
    virtual CGRect accessibilityFrame() const = 0;
    // Does what a tap on the element does; returns whether something happened.
    virtual bool accessibilityActivate() { return false; }
    // One step up or down of an adjustable element, as a drag by one step would.
    virtual void accessibilityIncrement() {}
    virtual void accessibilityDecrement() {}

protected:
    virtual bool defaultIsAccessibilityElement() const { return false; }
    virtual std::optional<std::string> defaultAccessibilityLabel() const { return std::nullopt; }
    virtual std::optional<std::string> defaultAccessibilityValue() const { return std::nullopt; }
    virtual UIAccessibilityTraits defaultAccessibilityTraits() const { return UIAccessibilityTraitNone; }

private:
    std::optional<bool> m_isElement;
    std::optional<std::string> m_label;
    std::optional<std::string> m_value;
    std::optional<std::string> m_hint;
    std::optional<UIAccessibilityTraits> m_traits;
};
