#include "platform/graphics/TextLayout.h"

#include "platform/graphics/GraphicsContext.h"

namespace platform {

struct TextLayout::Cache {};

TextLayout::TextLayout() : m_font(UIFont::systemFontOfSize(17)) {}
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(const TextLayout& other)
    : m_text(other.m_text), m_attributed(other.m_attributed), m_font(other.m_font),
      m_textColor(other.m_textColor), m_alignment(other.m_alignment), m_numberOfLines(other.m_numberOfLines),
      m_lineBreakMode(other.m_lineBreakMode) {}
TextLayout& TextLayout::operator=(const TextLayout& other) {
    if (this == &other) return *this;
    m_text = other.m_text;
    m_attributed = other.m_attributed;
    m_font = other.m_font;
    m_textColor = other.m_textColor;
    m_alignment = other.m_alignment;
    m_numberOfLines = other.m_numberOfLines;
    m_lineBreakMode = other.m_lineBreakMode;
    invalidate();
    return *this;
}
const std::string& TextLayout::text() const {
    return m_attributed ? m_attributed->string() : m_text;
}
void TextLayout::setText(std::string text) {
    m_text = std::move(text);
    m_attributed.reset();
    invalidate();
}
void TextLayout::setAttributedText(std::optional<NSAttributedString> text) {
    m_attributed = std::move(text);
    invalidate();
}
void TextLayout::setFont(const UIFont& font) {
    m_font = font;
    invalidate();
}
void TextLayout::setTextColor(const UIColor& colour) {
    m_textColor = colour;
    invalidate();
}
void TextLayout::setAlignment(NSTextAlignment alignment) {
    m_alignment = alignment;
    invalidate();
}
void TextLayout::setNumberOfLines(int lines) {
    m_numberOfLines = lines;
    invalidate();
}
void TextLayout::setLineBreakMode(NSLineBreakMode mode) {
    m_lineBreakMode = mode;
    invalidate();
}
void TextLayout::invalidate() {
    m_cache.reset();
}
CGSize TextLayout::sizeThatFits(CGSize) const {
    return {};
}
void TextLayout::draw(GraphicsContext& context, const CGRect&) const {
    context.recordDrawnText(text());
}

} // namespace platform
