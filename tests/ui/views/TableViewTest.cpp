/*
 * Drives a table view through layout, cell reuse, row heights, scrolling and selection, and checks
 * what it asks its data source and tells its delegate. One object plays both roles and logs the
 * questions; a cell factory counts the cells it builds, so reuse shows as a count that stays put.
 * After a reload or a scroll, the tests call layoutIfNeeded before they look at cells. The later
 * tests put the table in a window and send raw touches, where a press has to end as a selection, a
 * button tap or a scroll.
 */
#include "Touches.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

class RowButtonTarget : public NSObject {
    ORVALO_CLASS(RowButtonTarget)
public:
    int taps = 0, cancels = 0;
    void tapped() { ++taps; }
    void cancelled() { ++cancels; }
};

ORVALO_REGISTER_CLASS(RowButtonTarget, NSObject) {
    c.action("tapped:", &RowButtonTarget::tapped);
    c.action("cancelled:", &RowButtonTarget::cancelled);
}

namespace {

class CountingCell : public UITableViewCell {
public:
    int reuses = 0;
    void prepareForReuse() override {
        UITableViewCell::prepareForReuse();
        ++reuses;
    }
};

// Section s has rows[s] rows, each dequeued with identifiers[s]; row r's cell label reads "s.r".
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // rows and identifiers are indexed by section without a bounds check, so a test that adds
    // sections must give both the same length.
    std::vector<long> rows = {10};
    std::vector<std::string> identifiers = {"A"};
    std::map<NSIndexPath, CGFloat> heights;
    // Goes up once per section asked, so an unchanged count after a layout means the table worked
    // from what it already knew.
    int countQueries = 0;
    std::vector<NSIndexPath> cellQueries;
    std::vector<NSIndexPath> selected;

    long numberOfSectionsInTableView(UITableView&) override { return static_cast<long>(rows.size()); }
    long numberOfRowsInSection(UITableView&, long section) override {
        ++countQueries;
        return rows[static_cast<size_t>(section)];
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table,
                                                           const NSIndexPath& path) override {
        cellQueries.push_back(path);
        return table.dequeueReusableCellWithIdentifier(identifiers[static_cast<size_t>(path.section)], path);
    }
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        auto it = heights.find(path);
        // No entry means no answer from the delegate, which lets the prototype's or the table's
        // height apply.
        return it == heights.end() ? std::nullopt : std::optional<CGFloat>(it->second);
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) override { selected.push_back(path); }
};

struct Table : ::testing::Test {
    std::shared_ptr<UITableView> table = UIView::create<UITableView>({0, 0, 320, 200});
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    // Cells built by the factory for either identifier; a cell that comes back from the reuse
    // queue does not raise it.
    int made = 0;

    void SetUp() override {
        auto factory = [this] {
            ++made;
            auto cell = std::make_shared<CountingCell>();
            cell->contentView()->addSubview(UIView::create<UILabel>({10, 5, 200, 30}));
            return cell;
        };
        table->registerPrototype("A", std::nullopt, factory);
        table->registerPrototype("B", 100, factory);
        table->setDataSource(rows);
        table->setDelegate(rows);
    }
    std::vector<NSIndexPath> visible() { return table->indexPathsForVisibleRows(); }
};

std::vector<NSIndexPath> rowsOf(long section, long first, long last) {
    std::vector<NSIndexPath> paths;
    for (long r = first; r <= last; ++r)
        paths.push_back({section, r});
    return paths;
}

TEST_F(Table, LaysOutOnlyTheRowsInSight) {
    table->layoutIfNeeded();
    // Rows are 44 high: rows 0 to 4 meet the first 200 points.
    EXPECT_EQ(visible(), rowsOf(0, 0, 4));
    EXPECT_EQ(table->subviews().size(), 5u);
    EXPECT_EQ(table->contentSize(), (CGSize{320, 440}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame(), CGRect(0, 44, 320, 44));

    // Points 100 to 300 are now in sight: row 2 ends at 132 and row 6 starts at 264, so five rows
    // show again.
    table->setContentOffset({0, 100});
    table->layoutIfNeeded();
    EXPECT_EQ(visible(), rowsOf(0, 2, 6));
    EXPECT_EQ(table->subviews().size(), 5u);
}

TEST_F(Table, ReusesCellsOfTheSameIdentifier) {
    table->layoutIfNeeded();
    EXPECT_EQ(made, 5);
    auto first = table->cellForRowAtIndexPath({0, 0});
    // 240 is the furthest offset, 440 - 200. Row 4 ends at 220, so all five cells on show are free
    // to be reused.
    table->setContentOffset({0, 240});
    table->layoutIfNeeded();
    // Rows 5 to 9 take the cells that rows 0 to 4 left.
    EXPECT_EQ(made, 5);
    EXPECT_EQ(static_cast<CountingCell&>(*first).reuses, 1);
    EXPECT_EQ(first->superview(), table.get());
    EXPECT_EQ(first->reuseIdentifier(), "A");
}

TEST_F(Table, DequeueMakesANewCellWhenNoneWaits) {
    auto a = table->dequeueReusableCellWithIdentifier("A", {0, 0});
    auto b = table->dequeueReusableCellWithIdentifier("B", {0, 0});
    EXPECT_NE(a, b);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(b->reuseIdentifier(), "B");
}

TEST_F(Table, DequeueOfAnUnknownIdentifierStopsTheProcess) {
    EXPECT_DEATH(table->dequeueReusableCellWithIdentifier("CellMissing", {0, 0}), "CellMissing");
}

TEST_F(Table, ReloadDataAsksTheDataSourceAgain) {
    table->layoutIfNeeded();
    int counts = rows->countQueries;
    size_t cells = rows->cellQueries.size();
    // Nothing changed since the last layout, so this one must not ask again.
    table->layoutIfNeeded();
    EXPECT_EQ(rows->countQueries, counts);

    rows->rows = {2};
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_GT(rows->countQueries, counts);
    EXPECT_EQ(rows->cellQueries.size(), cells + 2);
    EXPECT_EQ(visible(), rowsOf(0, 0, 1));
    EXPECT_EQ(made, 5); // the old cells came back from the reuse queue
}

TEST_F(Table, RowHeightsComeFromTheDelegateThenThePrototypeThenTheTable) {
    // Section 0 has neither a delegate height nor one on its prototype and gets 44; section 1
    // takes 100 from B; section 2 also uses B, but the delegate's 30 wins. The rows therefore
    // start at 0, 44 and 144.
    rows->rows = {1, 1, 1};
    rows->identifiers = {"A", "B", "B"};
    rows->heights[{2, 0}] = 30;
    table->setFrame({0, 0, 320, 400});
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), CGRect(0, 0, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), CGRect(0, 44, 320, 100));
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}), CGRect(0, 144, 320, 30));
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->frame().size.height, 100);
}

TEST_F(Table, ContentOffsetStaysWithinTheContent) {
    table->layoutIfNeeded();
    struct Case {
        CGFloat requested, expected;
    };
    for (auto c : {Case{-50, 0}, Case{120, 120}, Case{1000, 240}}) {
        table->setContentOffset({0, c.requested});
        EXPECT_EQ(table->contentOffset().y, c.expected) << c.requested;
    }
    table->scrollBy(0, -500);
    EXPECT_EQ(table->contentOffset().y, 0);
    table->scrollBy(0, 30);
    EXPECT_EQ(table->contentOffset().y, 30);

    rows->rows = {2}; // content shorter than the table: nothing to scroll
    table->reloadData();
    // By the end of this layout the offset of 30 has been pulled back to 0, as two rows fill only
    // 88 of the 200 points.
    table->layoutIfNeeded();
    EXPECT_EQ(table->contentOffset().y, 0);
    table->scrollBy(0, 30);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(Table, TapOnACellsLabelSelectsItsRow) {
    auto root = UIView::create({0, 0, 320, 400});
    root->addSubview(table);
    // The touch needs a cell to land on, and cells are put in place by a layout.
    root->layoutIfNeeded();
    TouchDriver touches{root};
    auto hit = touches.tap({20, 44 + 10}); // on row 1's label
    EXPECT_TRUE(hit->isDescendantOfView(table->cellForRowAtIndexPath({0, 1}).get()));
    EXPECT_EQ(rows->selected, rowsOf(0, 1, 1));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 1}));

    // Row 2 spans 88 to 132; selecting it must also deselect row 1.
    touches.tap({20, 88 + 10});
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
}

// The table in a window, with a label and a button in every row, touched as the host does.
struct TableInWindow : Table {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<RowButtonTarget> buttons = std::make_shared<RowButtonTarget>();

    void SetUp() override {
        Table::SetUp();
        // Registers A again in place of the base fixture's factory, before any layout has built a
        // cell. These cells do not count towards made.
        table->registerPrototype("A", std::nullopt, [this] {
            auto cell = std::make_shared<UITableViewCell>();
            cell->contentView()->addSubview(UIView::create<UILabel>({10, 5, 200, 30}));
            // Spans x 250 to 310, which leaves a strip from 210 to 250 that is neither label nor
            // button; the touches at x 230 use it.
            auto button = UIView::create<UIButton>({250, 5, 60, 30});
            button->addTarget(buttons, "tapped:", UIControlEventTouchUpInside);
            button->addTarget(buttons, "cancelled:", UIControlEventTouchCancel);
            cell->contentView()->addSubview(button);
            return cell;
        });
        window->addSubview(table);
        window->makeKeyAndVisible();
    }
    void begin(CGPoint point) { window->sendTouchBegan(point, 0); }
    void move(CGPoint point) { window->sendTouchMoved(point, 0); }
    void end(CGPoint point) { window->sendTouchEnded(point, 0); }
};

// The offset is the whole travel of the finger, 150 - 100 = 50, including whatever it covered
// before the drag was recognised.
TEST_F(TableInWindow, DragScrollsInsteadOfSelecting) {
    begin({20, 150});
    move({20, 140});
    move({20, 100});
    end({20, 100});
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_EQ(table->contentOffset().y, 50); // the content follows the finger
}

TEST_F(TableInWindow, AStillPressSelectsAndADragFromAnywhereInARowScrolls) {
    struct Case {
        const char* what;
        std::vector<CGPoint> path; // pressed at the first point, released at the last
        CGFloat offset;
        std::vector<NSIndexPath> selected;
        int buttonTaps, buttonCancels;
    };
    // A press ends in one way: a row is selected, a button is tapped, or the table scrolls.
    // Scrolling off a button also cancels its touch, and a drag that returns to its start still
    // selects nothing, though the offset is back at 0.
    const Case cases[] = {
        {"a press on a label", {{20, 54}}, 0, {{0, 1}}, 0, 0},
        {"a press on the row beside its label", {{230, 54}}, 0, {{0, 1}}, 0, 0},
        {"a press that wobbles less than the threshold", {{20, 54}, {24, 58}, {21, 55}}, 0, {{0, 1}}, 0, 0},
        {"a drag from a label", {{20, 150}, {20, 140}, {20, 100}}, 50, {}, 0, 0},
        {"a drag from the row beside its label", {{230, 150}, {230, 110}}, 40, {}, 0, 0},
        {"a press on a button", {{280, 54}}, 0, {}, 1, 0},
        {"a drag from a button", {{280, 150}, {280, 130}, {280, 100}}, 50, {}, 0, 1},
        {"a drag that comes back to where it began", {{20, 100}, {20, 60}, {20, 100}}, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        // The cases share one table, so each starts from the top with no selection and empty
        // records. The log is cleared after the deselection, so nothing that call may report is
        // counted.
        table->setContentOffset({0, 0});
        table->selectRowAtIndexPath(std::nullopt, false);
        window->layoutIfNeeded();
        rows->selected.clear();
        buttons->taps = buttons->cancels = 0;

        begin(c.path.front());
        for (std::size_t i = 1; i < c.path.size(); ++i)
            move(c.path[i]);
        end(c.path.back());
        EXPECT_EQ(table->contentOffset().y, c.offset) << c.what;
        EXPECT_EQ(rows->selected, c.selected) << c.what;
        EXPECT_EQ(buttons->taps, c.buttonTaps) << c.what;
        EXPECT_EQ(buttons->cancels, c.buttonCancels) << c.what;
    }
}

TEST_F(TableInWindow, ADragTakesTheHighlightOffThePressedRow) {
    begin({20, 3 * 44 + 10});
    auto pressed = table->cellForRowAtIndexPath({0, 3});
    EXPECT_TRUE(pressed->isHighlighted());
    move({20, 3 * 44 + 5});
    EXPECT_TRUE(pressed->isHighlighted()) << "still within the threshold";
    // The finger is now 30 points from where it pressed, against 5 a moment ago: the touch becomes
    // a drag and the row loses its highlight.
    move({20, 3 * 44 - 20});
    EXPECT_FALSE(pressed->isHighlighted());
    EXPECT_TRUE(table->isDragging());
    end({20, 3 * 44 - 20});
    EXPECT_FALSE(table->isDragging());
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

// Unlike the table, a plain scroll view leaves a touch that began on a button with the button,
// even when the finger moves 70 points away. The button covers y 260 to 300 in the window, so
// lifting at 265 is inside it and counts as a tap.
TEST_F(TableInWindow, AButtonInAPlainScrollViewKeepsItsTouch) {
    auto scroll = UIView::create<UIScrollView>({0, 250, 320, 100});
    scroll->setContentSize({320, 400});
    auto button = UIView::create<UIButton>({10, 10, 100, 40});
    button->addTarget(buttons, "tapped:", UIControlEventTouchUpInside);
    scroll->addSubview(button);
    window->addSubview(scroll);

    begin({20, 270});
    move({20, 260});
    move({20, 200});
    end({20, 265});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(buttons->taps, 1) << "released back inside the button";

    begin({200, 270}); // beside the button: the scroll view's own content
    move({200, 240});
    end({200, 240});
    EXPECT_EQ(scroll->contentOffset().y, 30);
}

} // namespace
