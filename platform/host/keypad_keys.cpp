/*
 * Turns a keyboard keysym into a tap on an on-screen keypad. keypadTagForKey maps the keysym to a
 * tag, and pressKeypadKey searches the top screen's view tree for the button with that tag,
 * highlights it and sends its touch-up action. A delayed task on the main queue later drops the
 * highlight.
 */
#include "platform/host/keypad_keys.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <X11/keysym.h>

namespace platform {

namespace {

constexpr double kPressDuration = 0.12;

// Depth first, a view before its subviews. A button with the right tag but without the keypad
// action does not end the search, so other buttons may carry the same tag.
std::shared_ptr<UIButton> findKey(const std::shared_ptr<UIView>& view, long tag) {
    if (auto button = std::dynamic_pointer_cast<UIButton>(view);
        button && button->tag() == tag && button->isEnabled()) {
        if (button->sendsAction("btnNumberActionWithSender:")) return button;
    }
    for (auto& subview : view->subviews())
        if (auto found = findKey(subview, tag)) return found;
    return nullptr;
}

} // namespace

std::optional<long> keypadTagForKey(int keyCode) {
    if (keyCode >= XK_0 && keyCode <= XK_9) return keyCode - XK_0;
    if (keyCode >= XK_KP_0 && keyCode <= XK_KP_9) return keyCode - XK_KP_0;
    if (keyCode == XK_period || keyCode == XK_KP_Decimal) return 10;
    if (keyCode == XK_BackSpace) return 11;
    return std::nullopt;
}

bool pressKeypadKey(UIWindow& window, std::optional<long> tag) {
    if (!tag || !window.acceptsInput()) return false;
    auto screen = window.topViewController();
    if (!screen) return false;
    auto key = findKey(screen->view(), *tag);
    if (!key || !key->canReceiveTouches()) return false;
    key->setHighlighted(true);
    key->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The delayed task must not keep the key alive if its screen goes away first.
    std::weak_ptr<UIButton> weakKey = key;
    DispatchQueue::main().asyncAfter(kPressDuration, [weakKey] {
        if (auto pressed = weakKey.lock()) pressed->setHighlighted(false);
    });
    return true;
}

} // namespace platform
