#pragma once

// Lays out and draws a paragraph of text with Pango, the way a phone label does: a font and a
// colour (or attributed runs), a width to wrap in, an alignment, a line limit with truncation
// at the tail, and drawing centred vertically in the label's rectangle. Layouts are built
// lazily and kept until a property changes; all layouts share one font map.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class NSTextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

enum class NSLineBreakMode {
    ByWordWrapping = 0,
    ByCharWrapping = 1,
    ByClipping = 2,
    ByTruncatingHead = 3,
    ByTruncatingTail = 4,
    ByTruncatingMiddle = 5,
};

namespace platform {

class GraphicsContext;

class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout& other);
    TextLayout& operator=(const TextLayout& other);

    const std::string& text() const;
    void setText(std::string text);
    // Replaces the plain text; runs without a font or colour use font() and textColor().
    void setAttributedText(std::optional<NSAttributedString> text);
    const std::optional<NSAttributedString>& attributedText() const { return m_attributed; }

    const UIFont& font() const { return m_font; }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return m_textColor; }
    void setTextColor(const UIColor& colour);
    NSTextAlignment alignment() const { return m_alignment; }
    void setAlignment(NSTextAlignment alignment);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);

    // The size the text needs when wrapped within size.width (0 or infinity: no wrapping),
    // rounded up to whole points as a label reports it. Height is not limited by size.height.
    CGSize sizeThatFits(CGSize size) const;
    // Draws the text within rect: wrapped to its width, truncated to the line limit, centred
    // vertically, clipped to nothing. Records the text with the context's drawn texts.
    void draw(GraphicsContext& context, const CGRect& rect) const;

    // Editable text, laid out on one line that never wraps. Offsets are x positions in points
    // from the line's start; indices are UTF-8 byte offsets into text().
    CGFloat lineWidth() const;
    // Where the caret stands before the character at index.
    CGFloat offsetForIndex(std::size_t index) const;
    // The index of the character under offset; the first or last one beyond the line's ends.
    std::size_t characterIndexAtOffset(CGFloat offset) const;
    // The spans, as [start, end) offsets from left to right, that the text between two
    // indices covers; more than one where right-to-left and left-to-right text meet.
    std::vector<std::pair<CGFloat, CGFloat>> offsetsForRange(std::size_t start, std::size_t end) const;
    // Draws the line with its start at x, centred vertically in rect, unclipped.
    void drawLine(GraphicsContext& context, CGFloat x, const CGRect& rect) const;

private:
    struct Cache;
    void invalidate();
    Cache& layoutForWidth(CGFloat width) const;
    void show(GraphicsContext& context, Cache& cache, CGFloat x, const CGRect& rect) const;

    std::string m_text;
    std::optional<NSAttributedString> m_attributed;
    UIFont m_font;
    UIColor m_textColor = UIColor::blackColor();
    NSTextAlignment m_alignment = NSTextAlignment::Natural;
    int m_numberOfLines = 1;
    NSLineBreakMode m_lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    mutable std::unique_ptr<Cache> m_cache;
};

}
