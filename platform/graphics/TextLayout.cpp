#include "platform/graphics/TextLayout.h"

#include "platform/foundation/text_units.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/pango_context.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <pango/pangocairo.h>
#include <unordered_map>

namespace platform {

namespace {

// Marks a layout without a wrapping width. It is also a cache key, so every unusable width has to
// be turned into this one value before comparing.
constexpr double kUnbounded = -1;
// How far a shrinking font goes down at a time, in points.
constexpr double kShrinkStep = 0.5;

// Pango takes 16-bit colour channels: 0.5 becomes 32768, and values outside 0…1 are clamped first
// so that the cast cannot wrap round.
guint16 channel(double value) {
    return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
}

// The indices are byte offsets into the text, with end exclusive. Pango keeps colour and alpha as
// separate attributes, so both are set over the same range; otherwise a run would inherit the
// alpha of the whole text.
void insertColour(PangoAttrList* list, const UIColor& colour, guint start, guint end) {
    PangoAttribute* fg =
        pango_attr_foreground_new(channel(colour.red), channel(colour.green), channel(colour.blue));
    fg->start_index = start, fg->end_index = end;
    pango_attr_list_insert(list, fg);
    // Pango reads an alpha of 0 as not set and would draw the text opaque, so a clear colour gets
    // 1 of 65535, which cannot be seen.
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(colour.alpha)));
    alpha->start_index = start, alpha->end_index = end;
    pango_attr_list_insert(list, alpha);
}

// The cairo source for a run's glyphs from its colour attributes, as Pango's own drawing sets it.
void setRunColour(cairo_t* cr, GSList* attributes) {
    const PangoColor* colour = nullptr;
    guint16 alpha = 0;
    for (GSList* each = attributes; each; each = each->next) {
        auto* attribute = static_cast<PangoAttribute*>(each->data);
        if (attribute->klass->type == PANGO_ATTR_FOREGROUND)
            colour = &reinterpret_cast<PangoAttrColor*>(attribute)->color;
        else if (attribute->klass->type == PANGO_ATTR_FOREGROUND_ALPHA)
            alpha = static_cast<guint16>(reinterpret_cast<PangoAttrInt*>(attribute)->value);
    }
    if (!colour) return;
    cairo_set_source_rgba(cr, colour->red / 65535., colour->green / 65535., colour->blue / 65535.,
                          alpha ? alpha / 65535. : 1.);
}

// Whether each run's glyphs map back onto its characters as Pango's drawing expects: on surfaces
// that keep text (such as the recordings content is drawn into) it walks the glyphs character by
// character and asserts when a run counts characters its text does not hold, which some texts
// that mix scripts give.
bool clustersAgree(PangoLayout* layout) {
    const char* text = pango_layout_get_text(layout);
    bool agree = true;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (!run) continue;
        const PangoItem* item = run->item;
        if (g_utf8_strlen(text + item->offset, item->length) != item->num_chars) agree = false;
        for (int i = 0; agree && i < run->glyphs->num_glyphs; ++i)
            if (run->glyphs->log_clusters[i] < 0 || run->glyphs->log_clusters[i] >= std::max(item->length, 1))
                agree = false;
    } while (agree && pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return agree;
}

// Draws the layout with the current point at its top left, one glyph string at a time, without
// mapping glyphs to characters: for the layouts whose clusters do not agree.
void showGlyphs(cairo_t* cr, PangoLayout* layout) {
    double originX = 0, originY = 0;
    cairo_get_current_point(cr, &originX, &originY);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (!run) continue;
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(iter, nullptr, &logical);
        setRunColour(cr, run->item->analysis.extra_attrs);
        cairo_move_to(cr, originX + double(logical.x) / PANGO_SCALE,
                      originY + double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE);
        pango_cairo_show_glyph_string(cr, run->item->analysis.font, run->glyphs);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
}

bool truncates(NSLineBreakMode mode) {
    return mode == NSLineBreakMode::ByTruncatingHead || mode == NSLineBreakMode::ByTruncatingTail ||
           mode == NSLineBreakMode::ByTruncatingMiddle;
}

constexpr std::string_view kEllipsis = "\u2026";

// What Pango is given of a text: all of it, up to kMostLaidOutBytes. Of a longer text only what
// can show is kept, on character boundaries: its start, or its end where the head is truncated,
// or both ends where the middle is, with an ellipsis where the rest was left out. Pango measures
// a line in 32-bit units, which a megabyte of text on one line overflows, and lays out every byte
// it is given, so no more is laid out than a screen can hold.
struct Excerpt {
    std::string text;
    std::size_t keptHead = 0;  // the text's bytes before this are kept as they are
    std::size_t resumesAt = 0; // and from this one on, after the ellipsis; 0 when nothing is left out

    Excerpt(const std::string& whole, NSLineBreakMode mode) {
        if (whole.size() <= TextLayout::kMostLaidOutBytes) {
            keptHead = whole.size();
            return;
        }
        const std::size_t room = TextLayout::kMostLaidOutBytes - kEllipsis.size();
        std::size_t head = mode == NSLineBreakMode::ByTruncatingHead     ? 0
                           : mode == NSLineBreakMode::ByTruncatingMiddle ? room / 2
                                                                         : room;
        std::size_t tail = mode == NSLineBreakMode::ByTruncatingHead     ? room
                           : mode == NSLineBreakMode::ByTruncatingMiddle ? room - room / 2
                                                                         : 0;
        keptHead = isCharacterBoundary(whole, head) ? head : previousCharacterBoundary(whole, head);
        resumesAt = whole.size() - tail;
        if (!isCharacterBoundary(whole, resumesAt)) resumesAt = nextCharacterBoundary(whole, resumesAt);
        text.reserve(keptHead + kEllipsis.size() + whole.size() - resumesAt);
        text.append(whole, 0, keptHead).append(kEllipsis).append(whole, resumesAt);
    }

    bool cut() const { return resumesAt > 0; }
    // Where a byte offset of the whole text falls in what is laid out.
    std::size_t laidOut(std::size_t index) const {
        if (!cut() || index <= keptHead) return std::min(index, keptHead);
        if (index < resumesAt) return keptHead;
        return index - resumesAt + keptHead + kEllipsis.size();
    }
    // Where an offset of what is laid out falls in the whole text.
    std::size_t whole(std::size_t index) const {
        if (!cut() || index <= keptHead) return index;
        if (index < keptHead + kEllipsis.size()) return keptHead;
        return index - keptHead - kEllipsis.size() + resumesAt;
    }
};

// A layout of the text with its fonts at scale: for drawing, or, forFitting, wrapped at word
// boundaries only and never truncated.
PangoLayout* createLayout(const TextLayout& text, const Excerpt& excerpt, double wrap, double scale,
                          bool forFitting) {
    PangoLayout* layout = pango_layout_new(sharedPangoContext());
    // Pango ends the text at a NUL; U+001A, the substitute, takes its place, drawn as any control
    // character is, one byte for one so that offsets into the text still hold.
    std::string content = excerpt.cut() ? excerpt.text : text.text();
    std::replace(content.begin(), content.end(), '\0', '\x1A');
    pango_layout_set_text(layout, content.data(), static_cast<int>(content.size()));
    PangoFontDescription* description =
        newFontDescription(text.font().fontWithSize(text.font().pointSize() * scale));
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);

    PangoAttrList* attributes = pango_attr_list_new();
    insertColour(attributes, text.textColor(), PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING,
                 PANGO_ATTR_INDEX_TO_TEXT_END);
    if (const auto& attributed = text.attributedText()) {
        for (const auto& run : attributed->runs()) {
            auto start = static_cast<guint>(excerpt.laidOut(run.location)),
                 end = static_cast<guint>(excerpt.laidOut(run.location + run.length));
            if (start >= end) continue;
            if (run.attributes.foregroundColor)
                insertColour(attributes, *run.attributes.foregroundColor, start, end);
            if (const auto& font = run.attributes.font) {
                PangoFontDescription* runFont =
                    newFontDescription(font->fontWithSize(font->pointSize() * scale));
                PangoAttribute* attribute = pango_attr_font_desc_new(runFont);
                pango_font_description_free(runFont);
                attribute->start_index = start, attribute->end_index = end;
                pango_attr_list_insert(attributes, attribute);
            }
        }
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);

    if (wrap != kUnbounded) pango_layout_set_width(layout, static_cast<int>(std::lround(wrap * PANGO_SCALE)));
    if (forFitting) {
        // Whole words only: a word too wide for the line sticks out, which is what the fitting
        // looks for, instead of breaking.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        return layout;
    }
    pango_layout_set_wrap(layout, text.lineBreakMode() == NSLineBreakMode::ByCharWrapping
                                      ? PANGO_WRAP_CHAR
                                      : PANGO_WRAP_WORD_CHAR);
    switch (text.alignment()) {
    case NSTextAlignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case NSTextAlignment::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case NSTextAlignment::Justified:
        pango_layout_set_justify(layout, TRUE);
        [[fallthrough]];
    case NSTextAlignment::Left:
    case NSTextAlignment::Natural:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }
    if (text.numberOfLines() > 0 && truncates(text.lineBreakMode()) && wrap != kUnbounded) {
        pango_layout_set_ellipsize(
            layout, text.lineBreakMode() == NSLineBreakMode::ByTruncatingHead     ? PANGO_ELLIPSIZE_START
                    : text.lineBreakMode() == NSLineBreakMode::ByTruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                  : PANGO_ELLIPSIZE_END);
        pango_layout_set_height(layout, -text.numberOfLines());
    }
    return layout;
}

// Whether a line other than a paragraph's first begins where no line break is allowed.
bool breaksWords(PangoLayout* layout) {
    int count = 0;
    // The array has one entry for each character, while a line's start_index counts bytes. The
    // offset is therefore converted below; after a two-byte "é", byte 2 is character 1.
    const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout, &count);
    const char* content = pango_layout_get_text(layout);
    for (GSList* item = pango_layout_get_lines_readonly(layout); item; item = item->next) {
        auto* line = static_cast<PangoLayoutLine*>(item->data);
        // A paragraph's first line follows a line separator in the text, not a wrap, so it cannot
        // have split a word.
        if (line->is_paragraph_start) continue;
        glong offset = g_utf8_pointer_to_offset(content, content + line->start_index);
        if (offset < count && !attributes[offset].is_line_break) return true;
    }
    return false;
}

// Whether the text at scale keeps every word within the width and within the line limit.
bool fitsAt(const TextLayout& text, const Excerpt& excerpt, double wrap, double scale) {
    PangoLayout* layout = createLayout(text, excerpt, wrap, scale, true);
    bool fits = text.numberOfLines() == 0 || pango_layout_get_line_count(layout) <= text.numberOfLines();
    for (GSList* line = pango_layout_get_lines_readonly(layout); fits && line; line = line->next) {
        PangoRectangle logical;
        pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(line->data), nullptr, &logical);
        fits = logical.width <= std::lround(wrap * PANGO_SCALE);
    }
    g_object_unref(layout);
    return fits;
}

// The largest scale of the fonts below 1 at which the text fits, or the smallest allowed, for
// a text that does not fit at its full size.
double fittingScale(const TextLayout& text, const Excerpt& excerpt, double wrap) {
    auto fits = [&](double scale) { return fitsAt(text, excerpt, wrap, scale); };
    // Candidate sizes go down from the font's in even steps; the smallest allowed is the last.
    double size = text.font().pointSize();
    double smallest = std::max(size * text.minimumScaleFactor(), kShrinkStep);
    auto steps = static_cast<int>(std::ceil((size - smallest) / kShrinkStep - 1e-9));
    auto sizeAt = [&](int step) { return step >= steps ? smallest : size - step * kShrinkStep; };
    if (steps <= 0 || !fits(smallest / size)) return smallest / size;
    // The largest size that fits: it fits at step hi and not at step lo.
    int lo = 0, hi = steps;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        (fits(sizeAt(mid) / size) ? hi : lo) = mid;
    }
    return sizeAt(hi) / size;
}

} // namespace

struct TextLayout::Cache {
    Excerpt excerpt;
    PangoLayout* layout = nullptr;
    double width = 0;    // the wrapping width the layout was made for, or kUnbounded
    bool shrink = false; // whether the fonts were allowed to shrink to fit that width
    double scale = 1;    // of the fonts, below 1 when they shrank
    CGSize size;         // of the visible lines, unrounded
    double left = 0;     // where the visible lines begin, across
    double firstLineTop = 0;
    bool cut = false; // lines beyond the limit are hidden
    bool ellipsized = false;

    Cache(const std::string& text, NSLineBreakMode shownEnd) : excerpt(text, shownEnd) {}
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    ~Cache() {
        if (layout) g_object_unref(layout);
    }
};

TextLayout::TextLayout() : m_font(UIFont::systemFontOfSize(17)) {}

// Defined here because Cache is incomplete in the header and unique_ptr needs the whole type to
// delete it.
TextLayout::~TextLayout() = default;

// Copies the settings but not the cache, which cannot be copied; the copy lays itself out when
// first asked. A new property has to be added both here and in operator=.
TextLayout::TextLayout(const TextLayout& other)
    : m_text(other.m_text), m_attributed(other.m_attributed), m_font(other.m_font),
      m_textColor(other.m_textColor), m_alignment(other.m_alignment), m_numberOfLines(other.m_numberOfLines),
      m_lineBreakMode(other.m_lineBreakMode), m_adjustsFontSizeToFitWidth(other.m_adjustsFontSizeToFitWidth),
      m_minimumScaleFactor(other.m_minimumScaleFactor) {}

TextLayout& TextLayout::operator=(const TextLayout& other) {
    if (this == &other) return *this;
    m_text = other.m_text;
    m_attributed = other.m_attributed;
    m_font = other.m_font;
    m_textColor = other.m_textColor;
    m_alignment = other.m_alignment;
    m_numberOfLines = other.m_numberOfLines;
    m_lineBreakMode = other.m_lineBreakMode;
    m_adjustsFontSizeToFitWidth = other.m_adjustsFontSizeToFitWidth;
    m_minimumScaleFactor = other.m_minimumScaleFactor;
    invalidate();
    return *this;
}

// While attributed text is set, it hides m_text.
const std::string& TextLayout::text() const {
    return m_attributed ? m_attributed->string() : m_text;
}

void TextLayout::setText(std::string text) {
    text = wellFormedUTF8(std::move(text));
    if (!m_attributed && text == m_text) return;
    m_text = std::move(text);
    m_attributed.reset();
    invalidate();
}

void TextLayout::setAttributedText(std::optional<NSAttributedString> text) {
    if (text == m_attributed) return;
    m_attributed = std::move(text);
    // Removing attributed text leaves an empty text instead of bringing back the plain string it
    // had hidden. When there was none to remove, the check above returns first and the plain text
    // stays.
    if (!m_attributed) m_text.clear();
    invalidate();
}

void TextLayout::setFont(const UIFont& font) {
    if (font == m_font) return;
    m_font = font;
    invalidate();
}

void TextLayout::setTextColor(const UIColor& colour) {
    if (colour == m_textColor) return;
    m_textColor = colour;
    invalidate();
}

void TextLayout::setAlignment(NSTextAlignment alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    invalidate();
}

void TextLayout::setNumberOfLines(int lines) {
    // A negative limit becomes 0, which means no limit.
    lines = std::max(lines, 0);
    if (lines == m_numberOfLines) return;
    m_numberOfLines = lines;
    invalidate();
}

void TextLayout::setLineBreakMode(NSLineBreakMode mode) {
    if (mode == m_lineBreakMode) return;
    m_lineBreakMode = mode;
    invalidate();
}

void TextLayout::setAdjustsFontSizeToFitWidth(bool adjusts) {
    if (adjusts == m_adjustsFontSizeToFitWidth) return;
    m_adjustsFontSizeToFitWidth = adjusts;
    invalidate();
}

void TextLayout::setMinimumScaleFactor(CGFloat factor) {
    // NaN and infinity become 0. A stored NaN would differ from itself and so defeat the
    // comparison below.
    factor = std::isfinite(factor) ? std::clamp(factor, 0.0, 1.0) : 0.0;
    if (factor == m_minimumScaleFactor) return;
    m_minimumScaleFactor = factor;
    invalidate();
}

// Every setter that changes something the layout depends on must call this, or the old layout
// would go on being drawn.
void TextLayout::invalidate() {
    m_cache.reset();
}

// The layouts of short plain texts, by all that a layout depends on. Full, it starts again: the
// texts that screens show are a few hundred.
struct TextLayout::Shared {
    struct Key {
        std::string text;
        UIFont font;
        UIColor colour;
        NSTextAlignment alignment;
        int lines;
        NSLineBreakMode lineBreakMode;
        bool adjusts;
        CGFloat minimumScale;
        double width;
        bool shrink;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::string>()(key.text) ^ (std::hash<double>()(key.width) << 1) ^
                   (std::hash<double>()(key.font.pointSize()) << 2);
        }
    };
    static constexpr std::size_t kMostKept = 512;
    std::unordered_map<Key, std::shared_ptr<const Cache>, Hash> kept;

    static Shared& layouts() {
        static Shared shared;
        return shared;
    }
};

const TextLayout::Cache& TextLayout::layoutForWidth(CGFloat width, bool shrinkToFit) const {
    double wrap = width > 0 && std::isfinite(width) ? width : kUnbounded;
    bool shrink = shrinkToFit && m_adjustsFontSizeToFitWidth && wrap != kUnbounded && !text().empty();
    if (m_cache && m_cache->width == wrap && m_cache->shrink == shrink) return *m_cache;
    std::optional<Shared::Key> key;
    if (!m_attributed && m_text.size() <= kMostSharedBytes) {
        key = Shared::Key{m_text,
                          m_font,
                          m_textColor,
                          m_alignment,
                          m_numberOfLines,
                          m_lineBreakMode,
                          m_adjustsFontSizeToFitWidth,
                          m_minimumScaleFactor,
                          wrap,
                          shrink};
        auto& kept = Shared::layouts().kept;
        if (auto found = kept.find(*key); found != kept.end()) return *(m_cache = found->second);
    }
    // The end of a long text that shows: where the layout truncates, the end it keeps.
    bool truncated = m_numberOfLines > 0 && truncates(m_lineBreakMode) && wrap != kUnbounded;
    auto cache = std::make_shared<Cache>(text(), truncated ? m_lineBreakMode : NSLineBreakMode::ByClipping);
    cache->width = wrap;
    cache->shrink = shrink;
    // The drawn layout at full size tells whether the text fits, so a text that does costs no
    // more than without shrinking.
    layOut(*cache, 1);
    if (shrink && (cache->cut || cache->ellipsized || breaksWords(cache->layout)))
        layOut(*cache, fittingScale(*this, cache->excerpt, wrap));
    if (key) {
        auto& kept = Shared::layouts().kept;
        if (kept.size() >= Shared::kMostKept) kept.clear();
        kept.emplace(std::move(*key), cache);
    }
    return *(m_cache = std::move(cache));
}

void TextLayout::layOut(Cache& cache, double scale) const {
    if (cache.layout) g_object_unref(cache.layout);
    cache.scale = scale;
    cache.layout = createLayout(*this, cache.excerpt, cache.width, scale, false);
    PangoLayout* layout = cache.layout;

    // The visible lines: a line limit also holds across paragraphs, which Pango's limit does not.
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int line = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double x0 = double(logical.x) / PANGO_SCALE, x1 = double(logical.x + logical.width) / PANGO_SCALE;
        double y0 = double(logical.y) / PANGO_SCALE, y1 = double(logical.y + logical.height) / PANGO_SCALE;
        if (line == 0)
            left = x0, right = x1, top = y0, bottom = y1;
        else
            left = std::min(left, x0), right = std::max(right, x1), bottom = y1;
        ++line;
    } while ((m_numberOfLines == 0 || line < m_numberOfLines) && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    cache.cut = pango_layout_get_line_count(layout) > line;
    cache.ellipsized = pango_layout_is_ellipsized(layout);
    cache.firstLineTop = top;
    cache.left = left;
    cache.size = {text().empty() ? 0 : right - left, bottom - top};
}

CGSize TextLayout::sizeThatFits(CGSize size) const {
    if (text().empty()) return {};
    CGSize fitted = layoutForWidth(size.width, false).size;
    // Taking off 1e-6 keeps a rounding error from costing a whole point: 20.0000001 stays 20,
    // while 20.3 becomes 21.
    return {std::ceil(fitted.width - 1e-6), std::ceil(fitted.height - 1e-6)};
}

void TextLayout::draw(GraphicsContext& context, const CGRect& rect) const {
    if (text().empty() || rect.isEmpty()) return;
    // x is the left edge for every alignment, because Pango already places the lines within the
    // wrapping width.
    show(context, layoutForWidth(rect.width(), true), rect.minX(), rect);
}

void TextLayout::show(GraphicsContext& context, const Cache& cache, CGFloat x, const CGRect& rect) const {
    context.recordDrawnText(text());
    double y = rect.minY() + (rect.height() - cache.size.height) / 2 - cache.firstLineTop;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    if (cache.cut) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.minX() - rect.width(), y + cache.firstLineTop, rect.width() * 3,
                        cache.size.height);
        cairo_clip(cr);
    }
    cairo_move_to(cr, x, y);
    if (clustersAgree(cache.layout))
        pango_cairo_show_layout(cr, cache.layout);
    else
        showGlyphs(cr, cache.layout);
    cairo_restore(cr);
}

TextFit TextLayout::fitInRect(const CGRect& rect) const {
    if (text().empty() || rect.isEmpty()) return {};
    // Asks for the same layout as draw, so the report matches the drawing and a following draw at
    // this width reuses it.
    const Cache& cache = layoutForWidth(rect.width(), true);
    CGRect used{rect.minX() + cache.left, rect.minY() + (rect.height() - cache.size.height) / 2,
                cache.size.width, cache.size.height};
    return {cache.scale, cache.cut || cache.ellipsized, breaksWords(cache.layout), used};
}

int TextLayout::missingGlyphCount() const {
    return pango_layout_get_unknown_glyphs_count(layoutForWidth(0, false).layout);
}

// One line.

CGFloat TextLayout::lineWidth() const {
    // A width of 0 selects the unbounded layout at full font size, which the caret and selection
    // methods below share.
    return layoutForWidth(0, false).size.width;
}

CGFloat TextLayout::offsetForIndex(std::size_t index) const {
    const Cache& cache = layoutForWidth(0, false);
    PangoRectangle strong;
    auto clamped = static_cast<int>(cache.excerpt.laidOut(std::min(index, text().size())));
    pango_layout_get_cursor_pos(cache.layout, clamped, &strong, nullptr);
    return double(strong.x) / PANGO_SCALE;
}

std::size_t TextLayout::characterIndexAtOffset(CGFloat offset) const {
    const std::string& content = text();
    if (content.empty()) return 0;
    const Cache& cache = layoutForWidth(0, false);
    int index = 0, trailing = 0;
    double x = std::clamp<double>(offset, -1e6, 1e6) * PANGO_SCALE;
    // Any point within the first line; beyond its ends, Pango gives the character at that end.
    pango_layout_xy_to_index(cache.layout, static_cast<int>(std::lround(x)),
                             static_cast<int>(std::lround(cache.firstLineTop * PANGO_SCALE)) + 1, &index,
                             &trailing);
    return std::min(cache.excerpt.whole(static_cast<std::size_t>(std::max(index, 0))), content.size());
}

std::vector<std::pair<CGFloat, CGFloat>> TextLayout::offsetsForRange(std::size_t start,
                                                                     std::size_t end) const {
    std::vector<std::pair<CGFloat, CGFloat>> spans;
    const std::size_t size = text().size();
    start = std::min(start, size), end = std::min(end, size);
    if (start >= end) return spans;
    const Cache& cache = layoutForWidth(0, false);
    PangoLayoutLine* line = pango_layout_get_line_readonly(cache.layout, 0);
    if (!line) return spans;
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(line, static_cast<int>(cache.excerpt.laidOut(start)),
                                   static_cast<int>(cache.excerpt.laidOut(end)), &ranges, &count);
    for (int i = 0; i < count; ++i)
        spans.emplace_back(double(ranges[2 * i]) / PANGO_SCALE, double(ranges[2 * i + 1]) / PANGO_SCALE);
    g_free(ranges);
    return spans;
}

void TextLayout::drawLine(GraphicsContext& context, CGFloat x, const CGRect& rect) const {
    if (text().empty()) return;
    // x is passed on as it is and may lie left of rect, which lets a caller shift a long line
    // sideways.
    show(context, layoutForWidth(0, false), x, rect);
}

} // namespace platform
