#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/NSIndexPath.h"

#include <optional>

class UITableView;
class UITableViewCell;

// What a table tells, and optionally asks, the object that manages it.
class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;

    // Nothing: the height of the row's prototype, or the table's rowHeight.
    virtual std::optional<CGFloat> heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
        return std::nullopt;
    }
    virtual void willDisplayCell(UITableView&, UITableViewCell&, const NSIndexPath&) {}
    virtual void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual void didDeselectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
};
