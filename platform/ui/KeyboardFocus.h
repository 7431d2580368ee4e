#pragma once

// Keyboard focus, for people who use no pointer: Tab and Shift+Tab move through the elements the
// keyboard can act on (accessibility_tree.h) on the screen on top, in reading order, round and
// round, the tab bar last and as one stop (its selected tab); Space and Return activate the
// focused element as a tap would; the arrows step a focused slider, or move to the nearest
// element that way (between keypad keys, between tabs). A ring, 2 points wide in the accent green and rounded
// like the element, shows where focus is once the keyboard has moved it; a touch puts the ring away.
//
// When the screen on top changes, focus moves into the new screen, to its first element; when a
// screen closes, focus returns to the element it was on in the screen beneath, if that is still
// there. Tab past the last row a list shows scrolls the list on, so every row comes in reach.

#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIKey.h"
#include "platform/ui/accessibility_tree.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CALayer;
class NSObject;
class UITableView;
class UIViewController;
class UIWindow;

namespace platform {

class KeyboardFocus {
public:
    explicit KeyboardFocus(UIWindow& window);
    ~KeyboardFocus();
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

    // The focused element, if it is still shown.
    std::optional<AccessibleElement> focused() const;
    // Whether the ring shows: the keyboard has moved focus since the last touch.
    bool isRingShown() const { return m_ringShown; }

    // Moves focus to the element (it must be focusable), showing the ring.
    void focus(const AccessibleElement& element);
    // Acts on Tab, Shift+Tab, Space, Return and the arrows; returns whether it did.
    bool handleKey(const UIKey& key);
    // A touch: the ring goes, and focus with it.
    void touchBegan();
    // The screen on top may have changed, or what it shows: focus follows (see above) and the
    // ring takes the focused element's place.
    void update();

    // Called with the newly focused element (nothing when focus left every element).
    std::function<void(const std::optional<AccessibleElement>&)> onFocusChange;

private:
    std::shared_ptr<UIViewController> topScreen() const;
    std::vector<AccessibleElement> focusable() const;
    void setFocused(std::optional<AccessibleElement> element);
    // The focusable elements in Tab order, the tab bar as one stop.
    std::vector<AccessibleElement> tabOrder(const std::optional<AccessibleElement>& current) const;
    bool moveInOrder(int step);
    // Scrolls the list current is in by a row when Tab would leave it for next while rows of it
    // are still out of sight that way; returns whether it scrolled.
    bool revealBeyond(const AccessibleElement& current, const AccessibleElement& next, int step);
    bool moveToward(UIKeyCode arrow);
    void placeRing();

    UIWindow& m_window;
    std::weak_ptr<NSObject> m_focused;
    // A focused row is its place in its table: a reload may hand its cell to another row.
    struct RowPlace {
        std::weak_ptr<UITableView> table;
        NSIndexPath path;
    };
    std::optional<RowPlace> m_row;
    std::weak_ptr<UIViewController> m_screen; // the screen on top when focus last moved
    // Where focus was in each screen that another covers now.
    std::vector<std::pair<std::weak_ptr<UIViewController>, std::weak_ptr<NSObject>>> m_remembered;
    bool m_ringShown = false;
    std::shared_ptr<CALayer> m_ring;
};

} // namespace platform
