#include "Touches.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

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
    std::vector<long> rows = {10};
    std::vector<std::string> identifiers = {"A"};
    std::map<NSIndexPath, CGFloat> heights;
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
        return it == heights.end() ? std::nullopt : std::optional<CGFloat>(it->second);
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) override { selected.push_back(path); }
};

struct Table : ::testing::Test {
    std::shared_ptr<UITableView> table = UIView::create<UITableView>({0, 0, 320, 200});
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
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

    table->setContentOffset({0, 100});
    table->layoutIfNeeded();
    EXPECT_EQ(visible(), rowsOf(0, 2, 6));
    EXPECT_EQ(table->subviews().size(), 5u);
}

TEST_F(Table, ReusesCellsOfTheSameIdentifier) {
    table->layoutIfNeeded();
    EXPECT_EQ(made, 5);
    auto first = table->cellForRowAtIndexPath({0, 0});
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
    table->layoutIfNeeded();
    EXPECT_EQ(table->contentOffset().y, 0);
    table->scrollBy(0, 30);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(Table, TapOnACellsLabelSelectsItsRow) {
    auto root = UIView::create({0, 0, 320, 400});
    root->addSubview(table);
    root->layoutIfNeeded();
    TouchDriver touches{root};
    auto hit = touches.tap({20, 44 + 10}); // on row 1's label
    EXPECT_TRUE(hit->isDescendantOfView(table->cellForRowAtIndexPath({0, 1}).get()));
    EXPECT_EQ(rows->selected, rowsOf(0, 1, 1));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 1}));

    touches.tap({20, 88 + 10});
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
}

TEST_F(Table, DragScrollsInsteadOfSelecting) {
    auto root = UIView::create({0, 0, 320, 400});
    root->addSubview(table);
    root->layoutIfNeeded();
    TouchDriver touches{root};
    touches.begin({20, 150});
    touches.move({20, 140});
    touches.move({20, 100});
    touches.end();
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_EQ(table->contentOffset().y, 50); // the content follows the finger
}

} // namespace
