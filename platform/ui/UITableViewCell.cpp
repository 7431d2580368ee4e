/*
 * Draws a table row's selection shade and separator behind a content view that fills the cell, and
 * describes the row to accessibility. The table drives it: it sets the frame, separator and
 * selected state while tiling, and the highlight from touches. The state setters return early when
 * nothing changes, so repeated tiling causes no redraw. The accessibility defaults are worked out
 * from the view tree on each request.
 */
#include "platform/ui/UITableViewCell.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/PropertyParser.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/accessibility_tree.h"

namespace {

// One shade serves every selection style except None.
const UIColor kSelectionColour = UIColor::white(0.5, 0.3);

}

ORVALO_REGISTER_CLASS(UITableViewCell, UIView) {
    c.property("reuseIdentifier", &UITableViewCell::setReuseIdentifier);
    c.enumProperty("selectionStyle", &UITableViewCell::setSelectionStyle,
                   {{"none", UITableViewCellSelectionStyle::None},
                    {"blue", UITableViewCellSelectionStyle::Blue},
                    {"gray", UITableViewCellSelectionStyle::Gray},
                    {"default", UITableViewCellSelectionStyle::Default}});
}

UITableViewCell::UITableViewCell() : m_contentView(std::make_shared<UIView>()) {
    m_contentView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(m_contentView);
    // A starting size until the table sets the row's own frame.
    setFrame({0, 0, 320, 44});
}

UITableViewCell::UITableViewCell(std::string reuseIdentifier) : UITableViewCell() {
    m_reuseIdentifier = std::move(reuseIdentifier);
}

// Goes through the virtual setters, so a subclass that overrides them resets its own look too.
void UITableViewCell::prepareForReuse() {
    setHighlighted(false, false);
    setSelected(false, false);
}

// The animated flag is ignored here: the new state simply shows at the next draw.
void UITableViewCell::setSelected(bool selected, bool) {
    if (selected == m_selected) return;
    m_selected = selected;
    setNeedsDisplay();
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
    if (style == m_selectionStyle) return;
    m_selectionStyle = style;
    setNeedsDisplay();
}

void UITableViewCell::setSeparator(std::optional<UIColor> colour) {
    if (colour == m_separator) return;
    m_separator = colour;
    setNeedsDisplay();
}

void UITableViewCell::layoutSubviews() {
    m_contentView->setFrame(bounds());
}

void UITableViewCell::draw(platform::GraphicsContext& context, const CGRect&) {
    CGRect area = bounds();
    if ((m_selected || m_highlighted) && m_selectionStyle != UITableViewCellSelectionStyle::None)
        context.fillRect(area, kSelectionColour);
    // In a cell of 320 by 44 the line starts at x = 16, y = 43.5 and is 304 wide and half a point
    // high. A cell no wider than the inset gets none.
    if (m_separator && area.width() > separatorInset)
        context.fillRect(
            {area.minX() + separatorInset, area.maxY() - 0.5, area.width() - separatorInset, 0.5},
            *m_separator);
}

namespace {

// Looks at any depth but skips hidden views with all they contain, so a hidden button does not
// count.
bool holdsControl(const UIView& view) {
    for (auto& subview : view.subviews())
        if (subview->isVisible() && (dynamic_cast<const UIControl*>(subview.get()) || holdsControl(*subview)))
            return true;
    return false;
}

void collectLabels(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UILabel>>& labels) {
    if (!view->isVisible()) return;
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) labels.push_back(label);
    for (auto& subview : view->subviews())
        collectLabels(subview, labels);
}

} // namespace

bool UITableViewCell::defaultIsAccessibilityElement() const {
    // A cell with a visible control is not an element itself, which leaves the control to be
    // reached on its own.
    return !holdsControl(*this);
}

std::optional<std::string> UITableViewCell::defaultAccessibilityLabel() const {
    std::vector<std::shared_ptr<UILabel>> labels;
    collectLabels(m_contentView, labels);
    std::vector<CGRect> frames;
    // Labels may sit in different parents, so their frames are converted to one common space
    // before they are ordered. frames and labels share their indices.
    for (auto& label : labels)
        frames.push_back(label->convertRectToView(label->bounds(), nullptr));
    std::string joined;
    for (std::size_t index : platform::readingOrder(frames)) {
        auto text = labels[index]->accessibilityLabel();
        // Labels without text are skipped, so no stray comma appears: "Rent", "" and "40" give
        // "Rent, 40".
        if (!text || text->empty()) continue;
        joined += (joined.empty() ? "" : ", ") + *text;
    }
    if (joined.empty()) return std::nullopt;
    return joined;
}

UIAccessibilityTraits UITableViewCell::defaultAccessibilityTraits() const {
    // Walks up all ancestors, so the table need not be the direct parent. A cell outside a table
    // is static text.
    for (const UIView* view = superview(); view; view = view->superview())
        if (auto* table = dynamic_cast<const UITableView*>(view))
            return table->allowsSelection() ? UIAccessibilityTraitButton : UIAccessibilityTraitStaticText;
    return UIAccessibilityTraitStaticText;
}
