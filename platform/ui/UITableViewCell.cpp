/*
 * Draws a table row's background and separator behind a content view that fills the cell. The
 * table pushes selection, highlight and separator into it, and each setter asks for a redraw only
 * when its value differs, so the table can set them again on every layout pass at little cost.
 */
#include "platform/ui/UITableViewCell.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/PropertyParser.h"

namespace {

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
    setFrame({0, 0, 320, 44});
}

UITableViewCell::UITableViewCell(std::string reuseIdentifier) : UITableViewCell() {
    m_reuseIdentifier = std::move(reuseIdentifier);
}

void UITableViewCell::prepareForReuse() {
    // Clears what the previous row left behind; the table sets the new row's selection when it
    // places the cell.
    setHighlighted(false, false);
    setSelected(false, false);
}

// The animation flag is ignored, so the change shows at the next redraw.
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
    // Selected and highlighted share one fill, so a pressed row that is also selected isn't tinted
    // twice. Styles other than None look alike.
    if ((m_selected || m_highlighted) && m_selectionStyle != UITableViewCellSelectionStyle::None)
        context.fillRect(area, kSelectionColour);
    // In a cell 44 points high the line covers y 43.5 to 44, from the inset to the right edge. A
    // cell no wider than the inset would give it no positive width, so it gets none.
    if (m_separator && area.width() > separatorInset)
        context.fillRect(
            {area.minX() + separatorInset, area.maxY() - 0.5, area.width() - separatorInset, 0.5},
            *m_separator);
}
