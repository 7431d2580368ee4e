/*
 * Keeps track of which element of a window the keyboard acts on and draws a ring around it. Focus
 * is held weakly and looked up again among the window's focusable elements whenever it is needed,
 * so an element that has gone simply stops being focused. Keys pick a new element by order or by
 * direction, and every such move goes through one setter that updates the state, the text field
 * being edited, the ring and the observer, in that order. A separate update step reacts to a
 * change of screen, restoring the focus remembered for it or taking its first element.
 */
#include "platform/ui/KeyboardFocus.h"

#include "platform/animation/CALayer.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// The ring: the accent green, 2 points wide, this far outside the element.
const UIColor kRingColour{14 / 255.0, 180 / 255.0, 72 / 255.0, 1};
constexpr CGFloat kRingWidth = 2;
constexpr CGFloat kRingOutset = 3;
// Rounding for an element that is no view (a tab), which has no corners of its own.
constexpr CGFloat kDrawnElementRadius = 8;

// Shift is let through, because Shift+Tab needs it; the other keys check for it themselves.
bool isPlain(const UIKey& key) {
    return !key.has(UIKeyModifierControl) && !key.has(UIKeyModifierAlternate) &&
           !key.has(UIKeyModifierCommand);
}

CGPoint centre(const CGRect& rect) {
    return {rect.midX(), rect.midY()};
}

} // namespace

// The ring starts hidden and outside the layer tree; placeRing attaches it when there is first
// something to surround.
KeyboardFocus::KeyboardFocus(UIWindow& window) : m_window(window), m_ring(std::make_shared<CALayer>()) {
    m_ring->setBorderWidth(kRingWidth);
    m_ring->setBorderColor(kRingColour);
    m_ring->setHidden(true);
}

KeyboardFocus::~KeyboardFocus() {
    m_ring->removeFromSuperlayer();
}

// Follows the chain of presented controllers to its end. Only when nothing is presented does
// visibleContent choose within the root controller; without a root there is no screen.
std::shared_ptr<UIViewController> KeyboardFocus::topScreen() const {
    auto screen = m_window.rootViewController();
    if (!screen) return nullptr;
    if (!screen->presentedViewController()) return UIWindow::visibleContent(screen);
    while (auto presented = screen->presentedViewController())
        screen = presented;
    return screen;
}

std::vector<AccessibleElement> KeyboardFocus::focusable() const {
    auto elements = accessibleElements(m_window);
    std::erase_if(elements, [](const AccessibleElement& element) { return !isFocusable(element); });
    return elements;
}

// A focused row is found through its table and index path, which take precedence over the
// remembered cell. If the table gives no cell, nothing is focused, even while the old cell is
// still alive.
std::optional<AccessibleElement> KeyboardFocus::focused() const {
    auto object = m_focused.lock();
    if (m_row) {
        auto table = m_row->table.lock();
        object = table ? table->cellForRowAtIndexPath(m_row->path) : nullptr;
    }
    if (!object) return std::nullopt;
    for (auto& element : focusable())
        if (element.object == object) return element;
    return std::nullopt;
}

// The flag must be set before setFocused, whose call to placeRing reads it.
void KeyboardFocus::focus(const AccessibleElement& element) {
    m_ringShown = true;
    setFocused(element);
}

void KeyboardFocus::setFocused(std::optional<AccessibleElement> element) {
    auto before = m_focused.lock();
    m_focused = element ? element->object : nullptr;
    m_row.reset();
    // The search ends at the nearest enclosing table, even if that table has no path for the cell;
    // focus then rests on the cell object alone.
    if (auto* cell = element ? dynamic_cast<UITableViewCell*>(element->accessibility) : nullptr)
        for (UIView* above = cell->superview(); above; above = above->superview())
            if (auto* table = dynamic_cast<UITableView*>(above)) {
                if (auto path = table->indexPathForCell(*cell))
                    m_row = RowPlace{table->weakAs<UITableView>(), *path};
                break;
            }
    m_screen = topScreen();
    // A field takes the keyboard's text while it has focus, and lets go of it with focus.
    auto* field = element ? dynamic_cast<UITextField*>(element->accessibility) : nullptr;
    if (UITextField* editing = m_window.editingField(); editing && editing != field)
        editing->resignFirstResponder();
    if (field && !field->isFirstResponder()) field->becomeFirstResponder();
    placeRing();
    // Called last, when the state and ring are settled, and only if the focused object differs;
    // focusing the same element again is silent.
    if (before != m_focused.lock() && onFocusChange) onFocusChange(element);
}

bool KeyboardFocus::handleKey(const UIKey& key) {
    if (!isPlain(key)) return false;
    switch (key.code) {
    case UIKeyCode::Tab:
        if (key.modifierFlags & ~UIKeyModifierShift) return false;
        return moveInOrder(key.has(UIKeyModifierShift) ? -1 : 1);
    case UIKeyCode::Return:
    case UIKeyCode::KeypadEnter:
    case UIKeyCode::Space: {
        // Ignoring repeats makes a held key activate once. While the ring is hidden the key is
        // reported as unhandled, so it can still serve as ordinary input.
        if (key.modifierFlags != 0 || key.repeat || !m_ringShown) return false;
        auto current = focused();
        if (!current) return false;
        current->accessibility->accessibilityActivate();
        return true;
    }
    case UIKeyCode::LeftArrow:
    case UIKeyCode::RightArrow:
    case UIKeyCode::UpArrow:
    case UIKeyCode::DownArrow: {
        if (key.modifierFlags != 0 || !m_ringShown) return false;
        auto current = focused();
        if (!current) return false;
        // A slider takes all four arrows, so Tab is the key that leaves it.
        if (dynamic_cast<UISlider*>(current->accessibility)) {
            bool up = key.code == UIKeyCode::RightArrow || key.code == UIKeyCode::UpArrow;
            if (up)
                current->accessibility->accessibilityIncrement();
            else
                current->accessibility->accessibilityDecrement();
            return true;
        }
        return moveToward(key.code);
    }
    default:
        return false;
    }
}

std::vector<AccessibleElement>
KeyboardFocus::tabOrder(const std::optional<AccessibleElement>& current) const {
    auto elements = focusable();
    // The tab bar is one stop, as a list of tabs is: its selected tab, or the tab focus is on.
    auto isTab = [](const AccessibleElement& e) {
        return (e->accessibilityTraits() & UIAccessibilityTraitTabBar) != 0;
    };
    bool onTab = current && isTab(*current);
    auto firstTab = std::find_if(elements.begin(), elements.end(), isTab);
    // With focus outside the tabs, [A, T1, T2, T3] with T2 selected becomes [A, T2]. With focus on
    // T3 it becomes [A, T3], so the current element stays findable in the list.
    auto stop = std::find_if(elements.begin(), elements.end(), [&](const AccessibleElement& e) {
        return isTab(e) &&
               (onTab ? e == *current : (e->accessibilityTraits() & UIAccessibilityTraitSelected) != 0);
    });
    if (stop == elements.end()) stop = firstTab;
    if (stop != elements.end()) {
        // Copied because erase_if shifts elements while the predicate is still comparing against
        // it.
        AccessibleElement kept = *stop;
        std::erase_if(elements, [&](const AccessibleElement& e) { return isTab(e) && !(e == kept); });
    }
    return elements;
}

namespace {

// The search starts at the superview, so a scroll view is not its own surroundings, and it passes
// over those with scrolling switched off.
UIScrollView* scrollViewAround(const UIView* view) {
    for (const UIView* above = view ? view->superview() : nullptr; above; above = above->superview())
        if (auto* scrolling = dynamic_cast<UIScrollView*>(const_cast<UIView*>(above));
            scrolling && scrolling->isScrollEnabled())
            return scrolling;
    return nullptr;
}

} // namespace

bool KeyboardFocus::revealBeyond(const AccessibleElement& current, const AccessibleElement& next, int step) {
    UIScrollView* list = scrollViewAround(current.view);
    if (!list || scrollViewAround(next.view) == list) return false;
    CGFloat offset = list->contentOffset().y;
    // Distance left to scroll that way. With a maximum offset of 500, an offset of 480 and a row
    // 44 high, 20 is left going forward, so the list moves 20 rather than 44.
    CGFloat room = step > 0 ? list->maximumContentOffset().y - offset : offset;
    if (room <= 0) return false;
    CGFloat by = std::min(room, current->accessibilityFrame().height());
    list->scrollBy(0, step > 0 ? by : -by);
    // Lays out at the new offset before the caller collects the elements again.
    m_window.layoutIfNeeded();
    return true;
}

bool KeyboardFocus::moveInOrder(int step) {
    auto current = focused();
    auto elements = tabOrder(current);
    if (elements.empty()) return false;
    // From nothing, Tab starts at the field being edited, if any, else before the first element.
    if (!current)
        if (auto* field = m_window.editingField())
            for (auto& element : elements)
                if (element.accessibility == field) current = element;
    // Captures by reference and is called again after a scroll, so the second call sees the
    // refreshed list. Without a current element it gives the first or last one, depending on
    // direction.
    auto next = [&] {
        long count = static_cast<long>(elements.size());
        long index = step > 0 ? 0 : count - 1;
        if (auto at = current ? std::find(elements.begin(), elements.end(), *current) : elements.end();
            at != elements.end())
            index = ((at - elements.begin()) + step + count) % count;
        return elements[static_cast<std::size_t>(index)];
    };
    // Leaving a list whose rows go on out of sight scrolls them into reach first.
    if (current && revealBeyond(*current, next(), step)) elements = tabOrder(current);
    focus(next());
    return true;
}

bool KeyboardFocus::moveToward(UIKeyCode arrow) {
    auto current = focused();
    if (!current) return false;
    CGPoint from = centre(current->accessibility->accessibilityFrame());
    CGFloat dx = arrow == UIKeyCode::LeftArrow ? -1 : arrow == UIKeyCode::RightArrow ? 1 : 0;
    CGFloat dy = arrow == UIKeyCode::UpArrow ? -1 : arrow == UIKeyCode::DownArrow ? 1 : 0;
    std::optional<AccessibleElement> best;
    CGFloat bestScore = std::numeric_limits<CGFloat>::infinity();
    for (auto& element : focusable()) {
        if (element == *current) continue;
        CGPoint to = centre(element->accessibilityFrame());
        // The offset between centres is split into a part along the arrow and a part sideways to
        // it. One of dx and dy is zero, so each sum keeps a single term.
        CGFloat along = (to.x - from.x) * dx + (to.y - from.y) * dy;
        CGFloat across = std::abs((to.x - from.x) * dy + (to.y - from.y) * dx);
        // Only what lies that way, within 45° of it; nearer along and less aside is better.
        if (along <= 0 || across > along) continue;
        // Sideways distance counts double: 100 along and 30 across scores 160, losing to 150
        // straight ahead. On a tie the earlier element stays.
        CGFloat score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = element;
        }
    }
    if (!best) return false;
    focus(*best);
    return true;
}

void KeyboardFocus::touchBegan() {
    if (!m_ringShown && m_focused.expired()) return;
    // The finger decides what it edits; only the ring and the keyboard's place go.
    m_ringShown = false;
    // Read before the reset, since afterwards there is no telling whether focus was lost.
    bool had = !m_focused.expired();
    m_focused.reset();
    m_row.reset();
    placeRing();
    if (had && onFocusChange) onFocusChange(std::nullopt);
}

void KeyboardFocus::update() {
    auto screen = topScreen();
    auto current = focused();
    auto previous = m_screen.lock();
    if (screen != previous) {
        // Saved before m_screen changes, while m_focused still belongs to the screen being left.
        if (previous && !m_focused.expired()) m_remembered.emplace_back(previous, m_focused);
        std::erase_if(m_remembered,
                      [](auto& entry) { return entry.first.expired() || entry.second.expired(); });
        m_screen = screen;
    }
    // Focus that is still reachable on the new screen stays put, and with the ring hidden no
    // element is chosen.
    if (!current && m_ringShown) {
        // Back on a screen focus was in before, or on a new one.
        std::optional<AccessibleElement> next;
        auto elements = focusable();
        // Searched from the newest entry back, so the latest place remembered for this screen
        // wins.
        for (auto it = m_remembered.rbegin(); it != m_remembered.rend() && !next; ++it)
            if (it->first.lock() == screen)
                for (auto& element : elements)
                    if (element.object == it->second.lock()) next = element;
        if (!next && !elements.empty()) next = elements.front();
        std::erase_if(m_remembered, [&](auto& entry) { return entry.first.lock() == screen; });
        // Passing nothing on clears focus when the screen has no focusable element; the condition
        // skips the call when there is nothing to clear either.
        if (next || !m_focused.expired()) setFocused(next);
    }
    placeRing();
}

void KeyboardFocus::placeRing() {
    auto current = m_ringShown ? focused() : std::nullopt;
    if (!current) {
        m_ring->setHidden(true);
        return;
    }
    CGRect frame = current->accessibility->accessibilityFrame();
    CGFloat radius = kDrawnElementRadius;
    if (auto* view = dynamic_cast<UIView*>(current->accessibility)) radius = view->layer().cornerRadius();
    // A negative inset enlarges: 100 by 44 becomes 106 by 50. The radius grows by the same 3,
    // keeping the ring's corners concentric with the element's.
    m_ring->setFrame(frame.insetBy(-kRingOutset, -kRingOutset));
    m_ring->setCornerRadius(radius + kRingOutset);
    // Above everything the window shows, screens presented since included.
    CALayer& top = m_window.layer();
    // Re-added only when it is not already the topmost sublayer. back() is read only once the ring
    // is known to be in top, so the list has an entry then.
    if (m_ring->superlayer() != &top || top.sublayers().back() != m_ring) top.addSublayer(m_ring);
    m_ring->setHidden(false);
}

} // namespace platform
