#pragma once

// Lays out and draws a paragraph of text with Pango, the way a phone label does: a font and a
// colour (or attributed runs), a width to wrap in, an alignment, a line limit with truncation
// at the tail, and drawing centred vertically in the label's rectangle. Layouts are built
// lazily and kept until a property changes; all layouts share one font map.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

#include <cstddef>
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

// How a text lies in a rectangle when drawn there.
struct TextFit {
    double fontScale = 1;     // below 1 when the fonts shrank to fit
    bool truncated = false;   // lines dropped or an ellipsis shown
    bool wordsBroken = false; // a word too wide for its line was wrapped inside
    CGRect usedRect;          // what the visible lines cover
};

class TextLayout {
public:
    // Past this many bytes, a text is laid out only in part: as much of it as any screen can show
    // (its start, or the end that truncation keeps), with an ellipsis where the rest is left out.
    static constexpr std::size_t kMostLaidOutBytes = 8192;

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
    // When on, a text with a word too wide for its line, or with more lines than the limit,
    // is drawn with its fonts shrunk in steps until it fits, down to minimumScaleFactor of
    // their size (0: as far as it takes); only then is it truncated.
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumScaleFactor() const { return m_minimumScaleFactor; }
    // Clamped to [0, 1].
    void setMinimumScaleFactor(CGFloat factor);

    // The size the text needs at its full font size when wrapped within size.width (0 or
    // infinity: no wrapping), rounded up to whole points as a label reports it. Height is not
    // limited by size.height.
    CGSize sizeThatFits(CGSize size) const;
    // Draws the text within rect: wrapped to its width, shrunk if allowed, truncated to the line
    // limit, centred vertically, clipped to nothing. Records the text with the context's drawn
    // texts.
    void draw(GraphicsContext& context, const CGRect& rect) const;
    // How draw lays the text out in rect.
    TextFit fitInRect(const CGRect& rect) const;
    // How many characters of the text no installed font can draw: each shows as a box.
    int missingGlyphCount() const;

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

    // Plain texts up to this long are laid out once for every layout alike (text, font, colour,
    // alignment, lines, fitting and width): screens made afresh lay out the same titles again, at
    // tens of microseconds each.
    static constexpr std::size_t kMostSharedBytes = 256;

private:
    struct Cache;
    struct Shared;
    void invalidate();
    const Cache& layoutForWidth(CGFloat width, bool shrinkToFit) const;
    void layOut(Cache& cache, double scale) const;
    void show(GraphicsContext& context, const Cache& cache, CGFloat x, const CGRect& rect) const;

    std::string m_text;
    std::optional<NSAttributedString> m_attributed;
    UIFont m_font;
    UIColor m_textColor = UIColor::blackColor();
    NSTextAlignment m_alignment = NSTextAlignment::Natural;
    int m_numberOfLines = 1;
    NSLineBreakMode m_lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    bool m_adjustsFontSizeToFitWidth = false;
    CGFloat m_minimumScaleFactor = 0;
    // Shared with every TextLayout alike, and never changed once made.
    mutable std::shared_ptr<const Cache> m_cache;
};

}
