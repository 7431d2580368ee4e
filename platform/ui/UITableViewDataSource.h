#pragma once

#include "platform/ui/NSIndexPath.h"

#include <memory>

class UITableView;
class UITableViewCell;

// What a table asks for its rows.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;

    virtual long numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual long numberOfRowsInSection(UITableView& tableView, long section) = 0;
    // Usually a cell from tableView.dequeueReusableCellWithIdentifier(identifier, indexPath).
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                                   const NSIndexPath& indexPath) = 0;
};
