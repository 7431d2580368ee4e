#include "platform/ui/UILabel.h"

#include "platform/foundation/text_units.h"
#include "platform/ui/PropertyParser.h"

ORVALO_REGISTER_CLASS(UILabel, UIView) {
    c.property("text", &UILabel::setText);
    c.property("font", &UILabel::setFont);
    c.property("textColor", &UILabel::setTextColor);
    c.enumProperty("textAlignment", &UILabel::setTextAlignment,
                   {{"left", NSTextAlignment::Left},
                    {"center", NSTextAlignment::Center},
                    {"right", NSTextAlignment::Right},
                    {"justified", NSTextAlignment::Justified},
                    {"natural", NSTextAlignment::Natural}});
    c.property("numberOfLines", &UILabel::setNumberOfLines, platform::kAnySize);
    c.enumProperty("lineBreakMode", &UILabel::setLineBreakMode,
                   {{"wordWrapping", NSLineBreakMode::ByWordWrapping},
                    {"charWrapping", NSLineBreakMode::ByCharWrapping},
                    {"clipping", NSLineBreakMode::ByClipping},
                    {"truncatingHead", NSLineBreakMode::ByTruncatingHead},
                    {"truncatingTail", NSLineBreakMode::ByTruncatingTail},
                    {"truncatingMiddle", NSLineBreakMode::ByTruncatingMiddle}});
    c.property("adjustsFontSizeToFitWidth", &UILabel::setAdjustsFontSizeToFitWidth);
    c.property("minimumScaleFactor", &UILabel::setMinimumScaleFactor, {0, 1});
}

UILabel::UILabel() {
    setUserInteractionEnabled(false);
    m_layout.setFont(UIFont::systemFontOfSize(17));
}

UILabel::UILabel(const CGRect& frame) : UILabel() {
    setFrame(frame);
}

void UILabel::setText(std::optional<std::string> text) {
    if (text) text = platform::wellFormedUTF8(std::move(*text));
    if (text == m_text && !m_layout.attributedText()) return;
    m_text = std::move(text);
    m_layout.setAttributedText(std::nullopt);
    m_layout.setText(m_text.value_or(""));
    setNeedsDisplay();
}

std::optional<NSAttributedString> UILabel::attributedText() const {
    if (m_layout.attributedText()) return m_layout.attributedText();
    if (!m_text) return std::nullopt;
    // Built afresh on each call from the current colour and font and not stored, so asking for it
    // does not turn a plain label into an attributed one.
    return NSAttributedString(*m_text, {textColor(), font()});
}

void UILabel::setAttributedText(std::optional<NSAttributedString> text) {
    if (text)
        m_text = text->string();
    else
        m_text.reset();
    m_layout.setText(m_text.value_or(""));
    m_layout.setAttributedText(std::move(text));
    // Unlike the other setters this one does not compare first, so each call redraws.
    setNeedsDisplay();
}

void UILabel::setFont(const UIFont& font) {
    if (font == m_layout.font()) return;
    m_layout.setFont(font);
    setNeedsDisplay();
}

void UILabel::setTextColor(std::optional<UIColor> colour) {
    // Resolved before the comparison, so passing nothing to a label that is already black costs no
    // redraw.
    UIColor value = colour.value_or(UIColor::blackColor());
    if (value == m_layout.textColor()) return;
    m_layout.setTextColor(value);
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    if (alignment == m_layout.alignment()) return;
    m_layout.setAlignment(alignment);
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(int lines) {
    if (lines == m_layout.numberOfLines()) return;
    m_layout.setNumberOfLines(lines);
    setNeedsDisplay();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    if (mode == m_layout.lineBreakMode()) return;
    m_layout.setLineBreakMode(mode);
    setNeedsDisplay();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    if (adjusts == m_layout.adjustsFontSizeToFitWidth()) return;
    m_layout.setAdjustsFontSizeToFitWidth(adjusts);
    setNeedsDisplay();
}

void UILabel::setMinimumScaleFactor(CGFloat factor) {
    if (factor == m_layout.minimumScaleFactor()) return;
    m_layout.setMinimumScaleFactor(factor);
    setNeedsDisplay();
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    // Without this an empty label could still be given the height of a line; here it takes no
    // space in either direction.
    if (m_text.value_or("").empty()) return {0, 0};
    return m_layout.sizeThatFits(size);
}

void UILabel::draw(platform::GraphicsContext& context, const CGRect&) {
    if (m_text.value_or("").empty()) return;
    // Lays the text out in the full bounds, not the damaged part, so wrapping and alignment do not
    // depend on what is being repainted and agree with textFit().
    m_layout.draw(context, bounds());
}
