#pragma once

// The flow step that a tap at a point would be, and the selector a flow writes for a view, as
// the recorder writes them and the monkey draws its taps: the best selector for what the tap lands
// on (an outlet or an action, then a tag, then a text; an index only when the others match more
// than one view), tapBackground on the backdrop, selectTab on the tab bar.

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>

class UIView;
class UIWindow;

namespace platform {

// The step a tap at point would be, as the window stands now; nothing when no selector
// reaches what it lands on.
std::optional<std::string> tapStep(UIWindow& window, CGPoint point);
// A selector, as a flow writes it, whose tap lands on view on the screen that receives
// touches; nothing when none does.
std::optional<std::string> tapSelectorText(UIWindow& window, UIView& view);

} // namespace platform
