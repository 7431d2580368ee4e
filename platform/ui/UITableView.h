#pragma once

#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITableViewDataSource.h"
#include "platform/ui/UITableViewDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class UITableViewCellSeparatorStyle { None = 0, SingleLine = 1 };

// A scrolling list of rows in sections. The data source is asked for counts and cells when the
// table lays out after reloadData (and for the first time); only the rows in sight have cells,
// which are dequeued by identifier from cell prototypes and reused as rows scroll by. A press
// highlights its row and a tap selects it; a drag cancels both and scrolls.
class UITableView : public UIScrollView {
    ORVALO_CLASS(UITableView)
public:
    using CellFactory = std::function<std::shared_ptr<UITableViewCell>()>;

    UITableView();
    explicit UITableView(const CGRect& frame);

    std::shared_ptr<UITableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
    std::shared_ptr<UITableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);

    // A prototype makes new cells for its identifier; its row height, when given, is the height
    // of the rows showing its cells (unless the delegate gives one).
    void registerPrototype(std::string identifier, std::optional<CGFloat> rowHeight, CellFactory factory);
    // A waiting cell of that identifier, or a new one from its prototype. An identifier without
    // a prototype is a programming error and stops the process.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                       const NSIndexPath& indexPath);

    void reloadData();
    CGFloat rowHeight() const { return m_rowHeight; }
    void setRowHeight(CGFloat height);
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    void setSeparatorColor(std::optional<UIColor> colour);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    // As of the last layout.
    long numberOfSections() const { return static_cast<long>(m_rowCounts.size()); }
    long numberOfRowsInSection(long section) const;
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath) const;
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;
    // These lay the table out first if it needs it.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell& cell) const;

    std::optional<NSIndexPath> indexPathForSelectedRow() const { return m_selected; }
    // As the user's tap does, but without telling the delegate.
    void selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated);

    void layoutSubviews() override;
    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;
    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;
    // A drag that starts on a button in a row scrolls the table too.
    bool touchesShouldCancelInContentView(const UIView&) const override { return true; }

private:
    struct Prototype {
        std::optional<CGFloat> rowHeight;
        CellFactory factory;
    };
    struct Row {
        CGFloat y = 0;
        CGFloat height = 0;
        bool measured = false;
    };

    void loadData();
    // Places the cells of the rows in sight; true if a cell changed a row's height.
    bool tile();
    CGFloat heightForCell(const UITableViewCell& cell) const;
    const Row* row(const NSIndexPath& indexPath) const;
    void recycle(const std::shared_ptr<UITableViewCell>& cell);
    void unhighlight();
    std::optional<UIColor> cellSeparator() const;

    std::weak_ptr<UITableViewDataSource> m_dataSource;
    std::weak_ptr<UITableViewDelegate> m_delegate;
    std::map<std::string, Prototype, std::less<>> m_prototypes;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>, std::less<>> m_reusable;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> m_visible;
    std::vector<long> m_rowCounts;
    std::vector<std::vector<Row>> m_rows;
    bool m_needsReload = true;
    bool m_layingOut = false;
    CGFloat m_rowHeight = 44;
    UITableViewCellSeparatorStyle m_separatorStyle = UITableViewCellSeparatorStyle::SingleLine;
    std::optional<UIColor> m_separatorColor;
    bool m_allowsSelection = true;
    std::optional<NSIndexPath> m_selected;
    std::optional<NSIndexPath> m_touchedRow;
};
