#pragma once

#include "platform/ui/UIView.h"

#include <memory>
#include <string>

enum class UITableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };

// A row's view. What it shows goes into its content view, which always fills it. Cells are
// reused: when one scrolls out of sight it waits to be dequeued again for another row.
class UITableViewCell : public UIView {
    ORVALO_CLASS(UITableViewCell)
public:
    UITableViewCell();
    explicit UITableViewCell(std::string reuseIdentifier);

    const std::shared_ptr<UIView>& contentView() const { return m_contentView; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(std::string identifier) { m_reuseIdentifier = std::move(identifier); }

    // Called before the table hands the cell out again; subclasses call the base.
    virtual void prepareForReuse();

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated);
    UITableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style);

    // Set by the table: the thin line along the cell's bottom edge.
    void setSeparator(std::optional<UIColor> colour);

    void layoutSubviews() override;
    void draw(platform::GraphicsContext& context, const CGRect& rect) override;

    static constexpr CGFloat separatorInset = 16;

protected:
    // A row without controls of its own is one element, named by its labels' texts in reading
    // order; a button when its table lets rows be chosen.
    bool defaultIsAccessibilityElement() const override;
    std::optional<std::string> defaultAccessibilityLabel() const override;
    UIAccessibilityTraits defaultAccessibilityTraits() const override;

private:
    std::shared_ptr<UIView> m_contentView;
    std::string m_reuseIdentifier;
    bool m_selected = false;
    bool m_highlighted = false;
    UITableViewCellSelectionStyle m_selectionStyle = UITableViewCellSelectionStyle::Default;
    std::optional<UIColor> m_separator;
};
