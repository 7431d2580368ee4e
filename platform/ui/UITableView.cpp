/*
 * Shows a scrolling list while holding cells only for the rows inside the visible bounds.
 * reloadData just sets a flag; the next layoutSubviews has loadData ask the data source for
 * counts, then repeats tile until no row changes height. tile gets cells from the data source,
 * which can dequeue them here, and recycle returns cells that leave sight to a queue for their
 * identifier. m_rowCounts and m_rows describe the last load, and lookups by index path are checked
 * against them. A press stores its row in m_touchedRow, and the end of the touch turns it into the
 * selection.
 */
#include "platform/ui/UITableView.h"

#include "platform/foundation/Fatal.h"
#include "platform/ui/PropertyParser.h"

#include <algorithm>

namespace {

// Used while no separator colour is set; it is translucent, so what lies behind tints the line.
const UIColor kDefaultSeparatorColour{0.33, 0.33, 0.35, 0.6};
// Each pass measures at least one more row; a screen holds only so many.
constexpr int kMaximumTilingPasses = 32;

} // namespace

ORVALO_REGISTER_CLASS(UITableView, UIScrollView) {
    // A row is at least a point high: a row of no height could never be seen or tapped.
    c.property("rowHeight", &UITableView::setRowHeight, {1, platform::kLargestResourceNumber});
    c.enumProperty("separatorStyle", &UITableView::setSeparatorStyle,
                   {{"none", UITableViewCellSeparatorStyle::None},
                    {"singleLine", UITableViewCellSeparatorStyle::SingleLine}});
    c.property("separatorColor", &UITableView::setSeparatorColor);
    c.property("allowsSelection", &UITableView::setAllowsSelection);
}

UITableView::UITableView() = default;

UITableView::UITableView(const CGRect& frame) : UITableView() {
    setFrame(frame);
}

// Counts, cells and heights come from the data source and the delegate, so replacing either one
// reloads. Both are held weakly and may turn null later.
void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) {
    m_dataSource = std::move(dataSource);
    reloadData();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
    m_delegate = std::move(delegate);
    reloadData();
}

void UITableView::registerPrototype(std::string identifier, std::optional<CGFloat> rowHeight,
                                    CellFactory factory) {
    // Waiting cells came from the earlier prototype, so they are dropped. This must happen before
    // the next line moves the identifier away.
    m_reusable.erase(identifier);
    m_prototypes[std::move(identifier)] = {rowHeight, std::move(factory)};
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                                const NSIndexPath&) {
    // The cell queued last is taken first. Only a cell that has served before goes through
    // prepareForReuse; one fresh from the factory does not.
    if (auto waiting = m_reusable.find(identifier); waiting != m_reusable.end() && !waiting->second.empty()) {
        auto cell = std::move(waiting->second.back());
        waiting->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto prototype = m_prototypes.find(identifier);
    if (prototype == m_prototypes.end())
        platform::fatalAt(origin(), "unable to dequeue a cell with identifier '" + identifier +
                                        "': the table has no such prototype");
    auto cell = prototype->second.factory();
    if (!cell) platform::fatalAt(origin(), "the cell prototype '" + identifier + "' made no cell");
    // recycle picks the queue and heightForCell finds the prototype by this identifier, so it is
    // set here whatever the factory did.
    cell->setReuseIdentifier(identifier);
    return cell;
}

// Only marks the work. Several calls before a layout cost one load, and a callback may call this
// during layout without pulling away the rows being walked.
void UITableView::reloadData() {
    m_needsReload = true;
    setNeedsLayout();
}

// Rows that have been measured keep their height until the next load, so a new default needs a
// full reload.
void UITableView::setRowHeight(CGFloat height) {
    if (height == m_rowHeight) return;
    m_rowHeight = height;
    reloadData();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
    m_separatorStyle = style;
    for (auto& [path, cell] : m_visible)
        cell->setSeparator(cellSeparator());
}

void UITableView::setSeparatorColor(std::optional<UIColor> colour) {
    m_separatorColor = colour;
    for (auto& [path, cell] : m_visible)
        cell->setSeparator(cellSeparator());
}

// Nothing means no line at all; a missing colour alone still gives a line in the default colour.
std::optional<UIColor> UITableView::cellSeparator() const {
    if (m_separatorStyle == UITableViewCellSeparatorStyle::None) return std::nullopt;
    return m_separatorColor.value_or(kDefaultSeparatorColour);
}

// An unknown section has no rows, which lets row() reject a bad section and a bad row with one
// test.
long UITableView::numberOfRowsInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return m_rowCounts[static_cast<size_t>(section)];
}

// Null for a path the last load does not know. The pointer leads into m_rows, so it must not be
// kept across a loadData.
const UITableView::Row* UITableView::row(const NSIndexPath& indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section)) return nullptr;
    return &m_rows[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
}

// The prototype's height comes before the table's. A height from the delegate comes before both:
// loadData marks such rows as measured, so tile does not ask here.
CGFloat UITableView::heightForCell(const UITableViewCell& cell) const {
    auto prototype = m_prototypes.find(cell.reuseIdentifier());
    if (prototype != m_prototypes.end() && prototype->second.rowHeight) return *prototype->second.rowHeight;
    return m_rowHeight;
}

// Layout.

void UITableView::loadData() {
    // Cleared before the callbacks below, so a reloadData made by one of them is not lost.
    m_needsReload = false;
    // Cells on screen are queued first, so the tiling that follows can dequeue them instead of
    // making new ones.
    for (auto& [path, cell] : m_visible)
        recycle(cell);
    m_visible.clear();
    m_rowCounts.clear();
    m_rows.clear();
    unhighlight();
    // After a reload the pressed path may name another row, so a tap that spans the reload selects
    // nothing.
    m_touchedRow.reset();

    // A callback may release the table, its data source or its delegate; these references keep all
    // three alive until the load is done.
    auto keep = sharedView();
    auto source = dataSource();
    auto manager = delegate();
    long sections = source ? std::max(0L, source->numberOfSectionsInTableView(*this)) : 0;
    for (long section = 0; section < sections; ++section) {
        long rows = std::max(0L, source->numberOfRowsInSection(*this, section));
        m_rowCounts.push_back(rows);
        std::vector<Row>& list = m_rows.emplace_back(static_cast<size_t>(rows));
        for (long r = 0; r < rows; ++r) {
            Row& entry = list[static_cast<size_t>(r)];
            // An estimate until tile sees the row's cell, unless the delegate gives a height
            // below, which is final for this load.
            entry.height = m_rowHeight;
            if (!manager) continue;
            if (auto height = manager->heightForRowAtIndexPath(*this, {section, r})) {
                entry.height = std::max<CGFloat>(0, *height);
                entry.measured = true;
            }
        }
    }
    // The selection is kept by position: it stays on the same path even if that row now shows
    // other data, and goes only when the path no longer exists.
    if (m_selected && !row(*m_selected)) m_selected.reset();
}

// Say rows start at 44 points, their prototype asks for 60 and the view is 100 high. The first
// pass finds rows at 0, 44 and 88 in sight, measures each at 60 and returns true. The second
// places them at 0, 60 and 120, recycles the third and returns false.
bool UITableView::tile() {
    CGFloat y = 0;
    for (auto& section : m_rows)
        for (auto& entry : section) {
            entry.y = y;
            y += entry.height;
        }
    CGFloat width = bounds().width();
    // The content height includes estimates for rows not yet measured, so it can shift as the user
    // scrolls.
    setContentSize({width, y});

    CGRect visible = bounds();
    std::vector<NSIndexPath> inSight;
    for (long s = 0; s < numberOfSections(); ++s)
        for (long r = 0; r < numberOfRowsInSection(s); ++r) {
            const Row& entry = m_rows[static_cast<size_t>(s)][static_cast<size_t>(r)];
            // Touching an edge is not enough: with bounds from 44 to 144, a row from 0 to 44 is
            // out. A row of height 0 gets no cell.
            if (entry.height > 0 && entry.y + entry.height > visible.minY() && entry.y < visible.maxY())
                inSight.push_back({s, r});
        }
    // Cells that went out of sight wait in the queue first, so the rows coming in reuse them.
    std::erase_if(m_visible, [&](auto& shown) {
        // The binary search relies on inSight being sorted, which the loops above ensure by going
        // through sections and then rows in ascending order.
        if (std::binary_search(inSight.begin(), inSight.end(), shown.first)) return false;
        recycle(shown.second);
        return true;
    });

    auto source = dataSource();
    auto manager = delegate();
    bool changed = false;
    for (const NSIndexPath& path : inSight) {
        Row& entry = m_rows[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)];
        auto found = m_visible.find(path);
        std::shared_ptr<UITableViewCell> cell = found == m_visible.end() ? nullptr : found->second;
        bool appearing = !cell;
        if (appearing) {
            // Without a data source a row coming into sight stays blank, while cells already there
            // are still placed.
            if (!source) continue;
            cell = source->cellForRowAtIndexPath(*this, path);
            if (!cell)
                platform::fatal("the table's data source gave no cell for row " + std::to_string(path.row) +
                                " of section " + std::to_string(path.section));
        }
        // Each row is measured once per load, on its first cell, so the repeated passes come to an
        // end.
        if (!entry.measured) {
            entry.measured = true;
            CGFloat height = heightForCell(*cell);
            if (height != entry.height) {
                entry.height = height;
                changed = true;
            }
        }
        // The y dates from the start of this pass. Rows below one that just changed height stand
        // in their old place until the next pass, which the result true asks for.
        cell->setFrame({0, entry.y, width, entry.height});
        cell->setSeparator(cellSeparator());
        // The selection lives in the table, not in the cell, so a selected row that scrolls away
        // and back is marked again here.
        cell->setSelected(m_selected == path, false);
        if (cell->superview() != this) addSubview(cell);
        m_visible[path] = cell;
        // Told last, when the cell has its frame and is in m_visible, so the delegate can already
        // look it up.
        if (appearing && manager) manager->willDisplayCell(*this, *cell, path);
    }
    return changed;
}

// A cell without an identifier is not queued. The entry in m_visible is left to the caller, since
// both callers are walking that map.
void UITableView::recycle(const std::shared_ptr<UITableViewCell>& cell) {
    cell->setHighlighted(false, false);
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) m_reusable[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // A data source that asks the table for its cells while it lays out gets them as they are.
    if (m_layingOut) return;
    m_layingOut = true;
    auto keep = sharedView();
    if (m_needsReload) loadData();
    // Stops at the first pass that changes no height, or at the limit.
    for (int pass = 0; pass < kMaximumTilingPasses && tile(); ++pass) {
    }
    m_layingOut = false;
}

// Rows.

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath) const {
    const Row* entry = row(indexPath);
    if (!entry) return {};
    return {0, entry->y, bounds().width(), entry->height};
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const {
    if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
    for (long s = 0; s < numberOfSections(); ++s)
        for (long r = 0; r < numberOfRowsInSection(s); ++r) {
            const Row& entry = m_rows[static_cast<size_t>(s)][static_cast<size_t>(r)];
            // The lower edge belongs to the next row: with rows of 44 points, y = 44 is in the
            // second.
            if (point.y >= entry.y && point.y < entry.y + entry.height) return NSIndexPath{s, r};
        }
    return std::nullopt;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) {
    layoutIfNeeded();
    // Null for a row out of sight, even if it exists.
    auto it = m_visible.find(indexPath);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<NSIndexPath> paths;
    for (auto& [path, cell] : m_visible)
        paths.push_back(path);
    return paths;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell& cell) const {
    for (auto& [path, shown] : m_visible)
        if (shown.get() == &cell) return path;
    return std::nullopt;
}

// Selection.

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated) {
    // An unknown path leaves the selection as it was, while no path at all clears it. A row out of
    // sight is only recorded, and tile marks its cell when it appears.
    if (indexPath && !row(*indexPath)) return;
    if (m_selected && m_selected != indexPath)
        if (auto it = m_visible.find(*m_selected); it != m_visible.end())
            it->second->setSelected(false, animated);
    m_selected = indexPath;
    if (indexPath)
        if (auto it = m_visible.find(*indexPath); it != m_visible.end())
            it->second->setSelected(true, animated);
}

std::shared_ptr<UIView> UITableView::hitTest(CGPoint point, const UIEvent* event) {
    // Touches can arrive between a reload and the next frame; they must meet the new rows.
    layoutIfNeeded();
    return UIScrollView::hitTest(point, event);
}

void UITableView::unhighlight() {
    // Leaves m_touchedRow set, so callers reset or replace it themselves.
    if (!m_touchedRow) return;
    if (auto it = m_visible.find(*m_touchedRow); it != m_visible.end())
        it->second->setHighlighted(false, false);
}

void UITableView::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
    UIScrollView::touchesBegan(touches, event);
    if (touches.empty() || !m_allowsSelection) return;
    unhighlight();
    m_touchedRow = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (m_touchedRow)
        if (auto it = m_visible.find(*m_touchedRow); it != m_visible.end())
            it->second->setHighlighted(true, false);
}

void UITableView::touchesEnded(const UITouchSet& touches, const UIEvent* event) {
    // Copied because m_touchedRow is cleared before the selection is made.
    std::optional<NSIndexPath> tapped = m_touchedRow;
    UIScrollView::touchesEnded(touches, event);
    unhighlight();
    m_touchedRow.reset();
    if (!tapped || !row(*tapped)) return;
    auto keep = sharedView();
    auto manager = delegate();
    // Remembered before selectRowAtIndexPath overwrites it. Tapping the selected row again reports
    // a selection but no deselection.
    std::optional<NSIndexPath> previous = m_selected;
    selectRowAtIndexPath(tapped, false);
    if (!manager) return;
    if (previous && previous != tapped) manager->didDeselectRowAtIndexPath(*this, *previous);
    manager->didSelectRowAtIndexPath(*this, *tapped);
}

void UITableView::touchesCancelled(const UITouchSet& touches, const UIEvent* event) {
    UIScrollView::touchesCancelled(touches, event);
    unhighlight();
    m_touchedRow.reset();
}
