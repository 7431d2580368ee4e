#pragma once

// The elements of a window as assistive tools and the keyboard meet them: those of the screen on
// top, in reading order, then the tab bar's items when no presented screen covers the bar. A
// presented screen is modal: nothing beneath it shows. Hidden and transparent views are left
// out with everything inside them, and so is a view that is an element's descendant; a view that
// is no element shows the elements inside it (its subviews, or what accessibilityElements gives).
// An element that its clipping ancestors cut away, or that an opaque view drawn after it (neither
// its ancestor nor inside it) covers wholly, is not shown either.

#include "platform/graphics/Geometry.h"
#include "platform/ui/UIAccessibility.h"

#include <cstddef>
#include <memory>
#include <vector>

class NSObject;
class UIView;
class UIWindow;

namespace platform {

struct AccessibleElement {
    std::shared_ptr<NSObject> object; // a view, or an element a view draws itself (a tab bar item)
    UIAccessibility* accessibility = nullptr;
    // The view itself, or the view that holds a drawn element.
    UIView* view = nullptr;

    UIAccessibility& operator*() const { return *accessibility; }
    UIAccessibility* operator->() const { return accessibility; }
    friend bool operator==(const AccessibleElement& a, const AccessibleElement& b) {
        return a.object == b.object;
    }
};

// The indices of frames in reading order: rows from top to bottom, a frame joining the row whose
// first frame its middle lies within, each row from left to right.
std::vector<std::size_t> readingOrder(const std::vector<CGRect>& frames);

// The view whose elements the window shows now: the top presented screen's, else the root
// screen's (tab bar included).
std::shared_ptr<UIView> accessibleRoot(UIWindow& window);
// The elements the window shows now, in reading order, the tab bar's items last.
std::vector<AccessibleElement> accessibleElements(UIWindow& window);
// The elements inside root (root itself when it is one), in reading order.
std::vector<AccessibleElement> accessibleElementsIn(const std::shared_ptr<UIView>& root);

// Whether the keyboard can focus the element: it can be acted on (a button, an adjustable
// element, a tab, a text field) and is enabled.
bool isFocusable(const AccessibleElement& element);

} // namespace platform
