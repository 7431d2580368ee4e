/*
 * Checks fonts, attributed strings and text layouts, largely through tables of cases. Fonts and
 * attribute runs are compared as values; layouts are measured, or drawn through a GraphicsContext
 * into a Bitmap whose pixels are read back. inkBounds turns those pixels into a box, in pixels
 * rather than points, so tests at scale 2 halve it. Text positions are byte offsets into UTF-8,
 * except where a range is given in UTF-16 units. Laid-out text may be shared between layouts that
 * are alike, so one test draws before and after each change.
 */
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using platform::Bitmap;
using platform::GraphicsContext;
using platform::TextLayout;

namespace {

// A named style must match in case, so "Title2" is refused while "title2" is not. A size must be
// above zero and may be followed by a known weight; spaces around either are skipped, but "17pt"
// fails because letters touch the number.
TEST(UIFontTest, ParsesStylesSizesAndWeights) {
    struct Case {
        const char* text;
        // Nothing here means that the text must be refused, and the comparison then expects parse
        // to return nothing as well.
        std::optional<UIFont> font;
    };
    const Case cases[] = {
        {"largeTitle", UIFont("Inter", 34, UIFontWeight::Bold)},
        {"title2", UIFont("Inter", 22, UIFontWeight::Bold)},
        {"headline", UIFont("Inter", 17, UIFontWeight::Semibold)},
        {"caption2", UIFont("Inter", 11)},
        {"17", UIFont("Inter", 17)},
        {"14.5 medium", UIFont("Inter", 14.5, UIFontWeight::Medium)},
        {" 20  heavy ", UIFont("Inter", 20, UIFontWeight::Heavy)},
        {"12 light", UIFont("Inter", 12, UIFontWeight::Light)},
        {"Title2", std::nullopt},
        {"0", std::nullopt},
        {"-3", std::nullopt},
        {"17 fat", std::nullopt},
        {"17pt", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIFont::parse(c.text), c.font) << '"' << c.text << '"';
}

TEST(UIFontTest, MetricsScaleWithTheSize) {
    UIFont small = UIFont::systemFontOfSize(10), large = UIFont::systemFontOfSize(20);
    EXPECT_GT(small.lineHeight(), 10);
    EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 0.1);
    // The two are added, not subtracted, so the descender counts as a distance below the baseline
    // and not as a negative offset.
    EXPECT_NEAR(small.ascender() + small.descender(), small.lineHeight(), 1e-9);
}

TEST(NSAttributedStringTest, LaterAttributesWinWhereRangesOverlap) {
    using Attributes = NSAttributedString::Attributes;
    const Attributes red{UIColor::redColor(), {}}, blue{UIColor::blueColor(), {}};
    // The colour is left unset, so adding this changes only the font and keeps whatever colour the
    // characters already have.
    const Attributes bold{{}, UIFont::boldSystemFontOfSize(12)};
    NSAttributedString text("abcdefghij");
    text.addAttributes(red, 2, 4);   // cdef
    text.addAttributes(blue, 4, 4);  // efgh
    text.addAttributes(bold, 0, 3);  // abc
    text.addAttributes(blue, 8, 99); // ij, clamped
    // "c" was red before it became bold and keeps both, so it gets a run of its own, while "d"
    // stays only red. Blue replaces red on "ef". The blue added at 4 and the blue added at 8 touch
    // and are equal, so they come back as one run of six.
    std::vector<NSAttributedString::Run> expected = {
        {0, 2, bold},
        {2, 1, {UIColor::redColor(), UIFont::boldSystemFontOfSize(12)}},
        {3, 1, red},
        {4, 6, blue},
    };
    EXPECT_EQ(text.runs(), expected);
}

TEST(NSAttributedStringTest, UTF16RangesMapToBytes) {
    // "é" is one UTF-16 unit in two bytes, "💵" two units in four bytes.
    NSAttributedString text("é💵x");
    // Units 1 and 2 are the two halves of the banknote. The letter before it takes bytes 0 and 1,
    // so the run starts at byte 2 and is four bytes long.
    text.addAttributesForUTF16Range({UIColor::redColor(), {}}, 1, 2);
    ASSERT_EQ(text.runs().size(), 1u);
    EXPECT_EQ(text.runs()[0].location, 2u);
    EXPECT_EQ(text.runs()[0].length, 4u);

    NSAttributedString joined("ab");
    joined.append(text);
    EXPECT_EQ(joined.string(), "abé💵x");
    // Appending moves the runs of the added text by the bytes already there: 2 + 2 is 4.
    EXPECT_EQ(joined.runs()[0].location, 4u);
}

// The box of the pixels that text was drawn with.
CGRect inkBounds(const Bitmap& bitmap) {
    // The box starts inside out, so the first inked pixel sets all four sides. Pixels with an
    // alpha of 64 or less do not count, which keeps faint smoothed edges from widening it.
    int x0 = bitmap.width(), y0 = bitmap.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixelBytes(x, y).a > 64)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // No pixel counted, so the box is empty; callers check for that before they rely on its
    // middle.
    if (x1 < 0) return {};
    // x1 and y1 are the last inked pixels themselves, hence the + 1: ink from column 3 to column 5
    // is 3 wide.
    return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

TEST(NSAttributedStringTest, ReplacingKeepsTheRunsAroundTheNewText) {
    using Attributes = NSAttributedString::Attributes;
    using Run = NSAttributedString::Run;
    const Attributes red{UIColor::redColor(), {}}, blue{UIColor::blueColor(), {}};
    NSAttributedString base("aaaabbbb");
    base.addAttributes(red, 0, 4);
    base.addAttributes(blue, 4, 4);
    struct Case {
        std::size_t location, length;
        std::string text;
        std::string after;
        std::vector<Run> runs;
    };
    // Inserted text takes no attributes, even in the middle of a run: "XY" at 2 splits the red run
    // into bytes 0 to 1 and 4 to 5, and blue moves from 4 to 6. A length beyond the end is cut
    // there, and a location beyond the end appends.
    const Case cases[] = {
        {2, 0, "XY", "aaXYaabbbb", {{0, 2, red}, {4, 2, red}, {6, 4, blue}}},
        {4, 0, "X", "aaaaXbbbb", {{0, 4, red}, {5, 4, blue}}},
        {2, 4, "", "aabb", {{0, 2, red}, {2, 2, blue}}},
        {1, 2, "", "aabbbb", {{0, 2, red}, {2, 4, blue}}}, // the two parts of a run become one
        {0, 8, "new", "new", {}},
        {6, 99, "!", "aaaabb!", {{0, 4, red}, {4, 2, blue}}},
        {99, 1, "!", "aaaabbbb!", {{0, 4, red}, {4, 4, blue}}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since replacing changes the string in place.
        NSAttributedString text = base;
        text.replaceCharacters(c.location, c.length, c.text);
        EXPECT_EQ(text.string(), c.after);
        EXPECT_EQ(text.runs(), c.runs) << c.after;
    }
}

TEST(TextLayoutTest, MeasuresOneLineOrWrapsWithinAWidth) {
    TextLayout layout;
    layout.setFont(UIFont::systemFontOfSize(17));
    // Without text the size is zero both ways, although a font is set: no empty line is counted.
    EXPECT_EQ(layout.sizeThatFits({100, 100}), (CGSize{0, 0}));
    layout.setText("Add cash to your balance in seconds");
    // A width of 0 sets no limit, so this is the natural width of the text on one line.
    CGSize line = layout.sizeThatFits({0, 0});
    EXPECT_GT(line.width, 150);
    EXPECT_EQ(line.height, std::ceil(UIFont::systemFontOfSize(17).lineHeight()));

    struct Case {
        int lines;
        NSLineBreakMode mode;
        int expectedLines;
    };
    for (Case c :
         {Case{0, NSLineBreakMode::ByWordWrapping, 3}, Case{1, NSLineBreakMode::ByTruncatingTail, 1},
          Case{2, NSLineBreakMode::ByTruncatingTail, 2}, Case{2, NSLineBreakMode::ByWordWrapping, 2}}) {
        SCOPED_TRACE(c.lines);
        layout.setNumberOfLines(c.lines);
        layout.setLineBreakMode(c.mode);
        // At this width the text needs at least three lines, as it is 2.5 times as wide. The
        // limits of one and two lines therefore do cut it, whichever the break mode.
        CGSize fitted = layout.sizeThatFits({line.width / 2.5, 1000});
        EXPECT_LE(fitted.width, std::ceil(line.width / 2.5));
        // line.height was already rounded up, so multiplying it can exceed the true height by up
        // to a point for each line. At 20.6 points a line, three lines take 61.8, not 63.
        EXPECT_NEAR(fitted.height, c.expectedLines * line.height, c.expectedLines);
    }
}

TEST(TextLayoutTest, DrawsCentredVerticallyAndAlignedAcross) {
    struct Case {
        NSTextAlignment alignment;
        double inkMidX; // in points of a 200-point-wide rectangle
    };
    for (Case c : {Case{NSTextAlignment::Left, 0}, Case{NSTextAlignment::Center, 100},
                   Case{NSTextAlignment::Right, 200}}) {
        TextLayout layout;
        layout.setText("$1.2K");
        layout.setFont(UIFont::systemFontOfSize(20, UIFontWeight::Bold));
        layout.setAlignment(c.alignment);
        // At scale 2 these are 200 × 100 points, the size of the rectangle drawn into, and the ink
        // is halved below to compare in points.
        Bitmap bitmap(400, 200, 2);
        GraphicsContext context(bitmap);
        context.drawText(layout, {0, 0, 200, 100});
        EXPECT_EQ(context.drawnTexts(), std::vector<std::string>{"$1.2K"});
        CGRect ink = inkBounds(bitmap);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.midY() / 2, 50, 3); // the glyphs' middle sits near the line's middle
        double width = ink.width() / 2;
        // Aligned text touches a side, so its middle is half its width away from it. Ink 60 points
        // wide has its middle at 30 when left aligned, at 100 when centred and at 170 when right
        // aligned.
        double expectedMid = std::clamp(c.inkMidX, width / 2, 200 - width / 2);
        EXPECT_NEAR(ink.midX() / 2, expectedMid, 3);
    }
}

// Layouts of one short text share what Pango laid out; each difference that changes the drawing
// must still change it after a layout alike was drawn.
TEST(TextLayoutTest, ALayoutAlikeIsSharedAndEveryDifferenceStillShows) {
    const std::string text = "Send money to a friend";
    auto base = [&] {
        TextLayout layout;
        layout.setText(text);
        layout.setFont(UIFont::systemFontOfSize(16));
        layout.setAlignment(NSTextAlignment::Left);
        layout.setNumberOfLines(0);
        return layout;
    };
    // Each call draws into a new bitmap and returns all of its pixels, so two results can differ
    // only through the layout or the width.
    auto draw = [](const TextLayout& layout, double width) {
        Bitmap bitmap(240, 80);
        GraphicsContext(bitmap).drawText(layout, {0, 0, width, 80});
        std::vector<platform::RGBA> pixels;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 240; ++x)
                pixels.push_back(bitmap.pixelBytes(x, y));
        return pixels;
    };
    struct Case {
        const char* name;
        std::function<void(TextLayout&)> change;
        double width;
    };
    const Case cases[] = {
        {"the same", [](TextLayout&) {}, 240},
        {"another colour", [](TextLayout& l) { l.setTextColor(UIColor::redColor()); }, 240},
        {"another size", [](TextLayout& l) { l.setFont(UIFont::systemFontOfSize(17)); }, 240},
        {"another weight", [](TextLayout& l) { l.setFont(UIFont::systemFontOfSize(16, UIFontWeight::Bold)); },
         240},
        {"centred", [](TextLayout& l) { l.setAlignment(NSTextAlignment::Center); }, 240},
        {"narrower, wrapped", [](TextLayout&) {}, 90},
        {"one line, truncated", [](TextLayout& l) { l.setNumberOfLines(1); }, 90},
        {"one line, its head truncated",
         [](TextLayout& l) {
             l.setNumberOfLines(1);
             l.setLineBreakMode(NSLineBreakMode::ByTruncatingHead);
         },
         90},
        {"shrunk to fit",
         [](TextLayout& l) {
             l.setNumberOfLines(1);
             l.setAdjustsFontSizeToFitWidth(true);
             l.setMinimumScaleFactor(0.5);
         },
         90},
        {"another text", [](TextLayout& l) { l.setText("Send money to a friend!"); }, 240},
    };
    const auto plain = draw(base(), 240);
    std::vector<std::vector<platform::RGBA>> seen;
    for (const Case& c : cases) {
        // Drawn first by a layout made alike, then by one changed from the plain one.
        TextLayout alike = base();
        c.change(alike);
        auto first = draw(alike, c.width);
        TextLayout changed = base();
        // The layout is drawn unchanged first, so that it has a result to hold on to. If a setter
        // failed to drop that result, the next drawing would show the plain text again and differ
        // from the one made alike.
        draw(changed, 240);
        c.change(changed);
        EXPECT_EQ(draw(changed, c.width), first) << c.name;
        // Only the unchanged case may equal the plain drawing. Without this, a change that had no
        // effect at all would pass the check above.
        EXPECT_EQ(first == plain, std::string(c.name) == "the same") << c.name;
        // Cases must also differ from each other, or two of them could be sharing a layout that
        // ignores what sets them apart.
        for (const auto& other : seen)
            EXPECT_NE(first, other) << c.name << " draws as a case before it";
        seen.push_back(first);
    }
}

TEST(TextLayoutTest, AttributedRunsOverrideTheColour) {
    NSAttributedString text("MM");
    text.addAttributes({UIColor::redColor(), {}}, 1, 1);
    TextLayout layout;
    layout.setAttributedText(text);
    // Set after the attributed text on purpose: it colours the first M, which has no run, and must
    // leave the red of the second alone.
    layout.setTextColor(UIColor::blueColor());
    layout.setFont(UIFont::systemFontOfSize(40, UIFontWeight::Black));
    layout.setAlignment(NSTextAlignment::Left);
    Bitmap bitmap(120, 60);
    GraphicsContext(bitmap).drawText(layout, {0, 0, 120, 60});
    CGRect ink = inkBounds(bitmap);
    // The two letters are the same, so the middle of the ink lies between them: blue is counted to
    // its left, red to its right.
    int blue = 0, red = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            auto p = bitmap.pixelBytes(x, y);
            // Smoothed edges are partly transparent and do not hold the plain colour, so only
            // fully covered pixels are counted.
            if (p.a < 255) continue;
            (x < ink.midX() ? blue : red) +=
                (x < ink.midX() ? p.b == 255 && p.r == 0 : p.r == 255 && p.b == 0);
        }
    EXPECT_GT(blue, 50);
    EXPECT_GT(red, 50);
}

TEST(TextLayoutTest, IllFormedBytesDrawAsReplacementCharacters) {
    // Thumbs up with a skin tone, e and a combining acute, an unassigned letter, half a flag,
    // then a byte that never starts UTF-8: Pango asserts on such text, so it never gets it.
    const std::string text = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
                             "e\xCC\x81\xF0\x9E\x87\xA9\xF0\x9F\x87\xAA \xFF\x13";
    TextLayout plain;
    plain.setText(text);
    TextLayout attributed;
    NSAttributedString runs(text);
    // This run starts between the thumb and its skin tone and ends at byte 12, one byte into the
    // four-byte letter that begins at 11. Attributes that cut through a cluster and a character
    // must still draw.
    runs.addAttributes({UIColor::redColor(), {}}, 4, 8);
    attributed.setAttributedText(runs);
    for (const TextLayout* layout : {&plain, &attributed}) {
        // The byte FF has become the three bytes of U+FFFD, so the text is two bytes longer than
        // what was set. The control character after it is well formed and stays.
        EXPECT_EQ(layout->text().substr(layout->text().size() - 5), " \xEF\xBF\xBD\x13");
        Bitmap bitmap(300, 40);
        GraphicsContext context(bitmap);
        context.drawText(*layout, {0, 0, 300, 40});
        // A single line can also be drawn by its index, and that way must cope with the same text.
        layout->drawLine(context, 0, {0, 0, 300, 40});
        EXPECT_FALSE(inkBounds(bitmap).isEmpty());
    }
}

TEST(TextLayoutTest, ANulByteDoesNotEndTheText) {
    TextLayout layout;
    // The length is given because a string made from the literal alone would stop at the zero byte
    // and hold only "a".
    layout.setText(std::string("a\0bc", 4));
    // Index 2 is just after the zero byte and index 4 is the end. If the text ended at the zero,
    // both would share one offset.
    EXPECT_GT(layout.offsetForIndex(4), layout.offsetForIndex(2));
    EXPECT_GT(layout.lineWidth(), layout.offsetForIndex(2));
}

TEST(TextLayoutTest, OneLineOffsetsAndCharacterIndicesAgree) {
    TextLayout layout;
    layout.setText("hello world, hello world");
    const std::size_t size = layout.text().size();
    // Below any offset, so that the first one, at index 0, passes as well.
    CGFloat previous = -1;
    for (std::size_t i = 0; i <= size; ++i) {
        CGFloat offset = layout.offsetForIndex(i);
        EXPECT_GT(offset, previous) << i;
        previous = offset;
        // The end of the text has an offset but no character, so it is left out of the way back.
        if (i < size) {
            CGFloat next = layout.offsetForIndex(i + 1);
            // The middle of a character is asked for, since its edges are shared with its
            // neighbours and rounding could pick either.
            EXPECT_EQ(layout.characterIndexAtOffset((offset + next) / 2), i) << i;
        }
    }
    EXPECT_NEAR(layout.offsetForIndex(size), layout.lineWidth(), 0.01);
    EXPECT_GT(layout.lineWidth(), layout.sizeThatFits({40, 0}).width) << "one line, never wrapped";
    EXPECT_EQ(layout.characterIndexAtOffset(-100), 0u);
    // Beyond the end the answer is the last character, not the position after it, so it can be
    // used as an index if the text is not empty.
    EXPECT_EQ(layout.characterIndexAtOffset(1e9), size - 1);

    auto spans = layout.offsetsForRange(6, 11);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].first, layout.offsetForIndex(6));
    EXPECT_EQ(spans[0].second, layout.offsetForIndex(11));
    // An empty range gives no span at all, not one of zero width.
    EXPECT_TRUE(layout.offsetsForRange(5, 5).empty());

    TextLayout empty;
    // An index beyond the text is accepted: in an empty layout it is at 0.
    EXPECT_EQ(empty.offsetForIndex(3), 0);
    EXPECT_EQ(empty.characterIndexAtOffset(10), 0u);
}

// A megabyte of words, its first and last ones marked.
std::string megabyteOfWords() {
    std::string text = "FIRST ";
    // The size is tested before each word, so the loop stops just past 1,048,576 bytes. The dash
    // follows words 0, 3, 6 and so on; it takes three bytes, so byte positions and character
    // counts drift apart.
    for (int i = 0; text.size() < (1 << 20); ++i)
        text += "word" + std::to_string(i % 1000) + (i % 3 ? " " : "\xE2\x80\x94"); // an em dash now and then
    return text + " LAST";
}

TEST(TextLayoutTest, AMegabyteOnOneLineIsMeasuredInPartAndItsIndicesStillMap) {
    // Laid out whole, the line's width overflows Pango's 32-bit units.
    const std::string text = megabyteOfWords();
    TextLayout layout;
    layout.setText(text);
    const CGFloat width = layout.lineWidth();
    EXPECT_GT(width, 1000);
    // The bound depends on how many bytes may be laid out and not on the length of the text, so it
    // holds only if part of the text is left out.
    EXPECT_LT(width, 40.0 * TextLayout::kMostLaidOutBytes);
    // The small amount taken off keeps a width that is whole but for a rounding error, such as
    // 5000.0000000001, from being rounded up to 5001.
    EXPECT_EQ(layout.sizeThatFits({0, 0}).width, std::ceil(width - 1e-6));
    // Offsets keep their order across the part left out, and the text's end is the line's.
    CGFloat previous = -1;
    for (std::size_t index :
         {std::size_t{0}, std::size_t{6}, std::size_t{4000}, text.size() / 2, text.size()}) {
        CGFloat offset = layout.offsetForIndex(index);
        // Equal offsets are allowed here, unlike in a short text, because indices within the part
        // left out may share one place.
        EXPECT_GE(offset, previous) << index;
        previous = offset;
    }
    EXPECT_NEAR(layout.offsetForIndex(text.size()), width, 0.01);
    EXPECT_EQ(layout.characterIndexAtOffset(-100), 0u);
    std::size_t last = layout.characterIndexAtOffset(1e9);
    // A point far to the right must map into the text after the part left out, and not to where
    // its beginning stops.
    EXPECT_GT(last, 4000u);
    EXPECT_LE(last, text.size());
    for (auto [from, to] : layout.offsetsForRange(0, text.size())) {
        EXPECT_GE(from, 0);
        EXPECT_LE(to, width + 0.01);
    }
    // Wrapped without a line limit, it stays within what a surface can be.
    layout.setNumberOfLines(0);
    layout.setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    CGSize wrapped = layout.sizeThatFits({300, 0});
    EXPECT_GT(wrapped.height, 844);
    EXPECT_LT(wrapped.height, 32767);
}

TEST(TextLayoutTest, AMegabyteTruncatedDrawsAsItsEndsWouldAlone) {
    // What shows of a truncated line is the end (or ends) that truncation keeps: the same pixels
    // as a text of those ends alone, short enough to be laid out whole.
    const std::string text = megabyteOfWords();
    // Enough text to overfill 300 points by far, so the short text is truncated too and shows the
    // same ellipsis. The middle case joins two such pieces, 6000 bytes.
    const std::size_t keep = 3000;
    struct Case {
        NSLineBreakMode mode;
        std::string ends;
    };
    const Case cases[] = {
        {NSLineBreakMode::ByTruncatingTail, text.substr(0, keep)},
        {NSLineBreakMode::ByTruncatingHead, text.substr(text.size() - keep)},
        {NSLineBreakMode::ByTruncatingMiddle, text.substr(0, keep) + text.substr(text.size() - keep)},
    };
    auto drawn = [](const std::string& shown, NSLineBreakMode mode) {
        TextLayout layout;
        layout.setText(shown);
        layout.setLineBreakMode(mode);
        auto bitmap = std::make_shared<Bitmap>(600, 60, 2);
        GraphicsContext(*bitmap).drawText(layout, {0, 0, 300, 30});
        return bitmap;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // A longer text would itself be laid out in part, and the comparison would then prove
        // nothing.
        ASSERT_LT(c.ends.size(), TextLayout::kMostLaidOutBytes);
        auto whole = drawn(text, c.mode), ends = drawn(c.ends, c.mode);
        // Two blank bitmaps would also agree pixel for pixel.
        ASSERT_FALSE(inkBounds(*whole).isEmpty());
        int differing = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 600; ++x)
                differing += !(whole->pixelBytes(x, y) == ends->pixelBytes(x, y));
        EXPECT_EQ(differing, 0);
    }
}

TEST(TextLayoutTest, ARangeAcrossWritingDirectionsCoversSeparateSpans) {
    TextLayout layout;
    // "abc " then Hebrew "shalom" then " def": from "b" into the middle of the Hebrew word.
    layout.setText("abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def");
    // The Hebrew letters take two bytes each, from 4 to 11, so this range is "bc " and the first
    // two of the four. Those two stand at the right end of the word, which leaves the other two as
    // a gap between the spans.
    auto spans = layout.offsetsForRange(1, 8);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_LT(spans[0].second, spans[1].first);
    // Inside right-to-left text, the caret moves left as the text goes on.
    EXPECT_LT(layout.offsetForIndex(8), layout.offsetForIndex(6));
}

// One text, the room it gets and what fitInRect must report. A text can fail to fit in two ways:
// it is cut short, or it is shown whole with a word split across lines. A line count of 0 sets no
// limit.
struct ShrinkCase {
    const char* text;
    UIFont font;
    double width;
    int lines;
    std::optional<double> minimumScale; // nothing: shrinking is off
    bool shrinks, truncated, wordsBroken;
};

TEST(TextLayoutTest, ShrinksToFitItsWidthBeforeItTruncates) {
    const UIFont display = UIFont::systemFontOfSize(56, UIFontWeight::Bold);
    const UIFont title = UIFont::systemFontOfSize(28, UIFontWeight::Bold);
    const char* amount = "$9,999,999,999,999.99";
    const char* sentence = "You added $9,999,999,999,999.990 to your Orvalo";
    // The same text appears with different minimums to show where shrinking stops: at 0.9 the
    // 56-point amount may only go down to 50.4 points, which is still too wide, so it is shrunk
    // and truncated at once.
    const ShrinkCase cases[] = {
        {amount, display, 342, 1, std::nullopt, false, true, false},
        {amount, display, 342, 1, 0.45, true, false, false},
        {amount, display, 342, 1, 0.0, true, false, false},
        {amount, display, 342, 1, 0.9, true, true, false}, // not far enough: cut at the minimum
        {"$123", display, 342, 1, 0.45, false, false, false},
        {sentence, title, 342, 3, std::nullopt, false, false, true}, // the amount split over two lines
        {sentence, title, 342, 3, 0.5, true, false, false},
        {sentence, title, 342, 0, 0.5, true, false, false},
        {sentence, title, 342, 2, 0.5, true, false, false}, // shrinks until it needs only two lines
    };
    for (const ShrinkCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.lines) + " lines, minimum " +
                     (c.minimumScale ? std::to_string(*c.minimumScale) : "off"));
        TextLayout layout;
        layout.setText(c.text);
        layout.setFont(c.font);
        layout.setAlignment(NSTextAlignment::Center);
        layout.setNumberOfLines(c.lines);
        // Shrinking is on whenever a minimum is given, even 0.0, which is why this asks if there
        // is a value and not what it is.
        layout.setAdjustsFontSizeToFitWidth(c.minimumScale.has_value());
        layout.setMinimumScaleFactor(c.minimumScale.value_or(0));
        // The corner is away from zero, so a used rectangle reported relative to it would fail the
        // check below.
        const CGRect rect{10, 20, c.width, 200};
        platform::TextFit fit = layout.fitInRect(rect);
        EXPECT_EQ(fit.fontScale < 1, c.shrinks) << fit.fontScale;
        EXPECT_EQ(fit.truncated, c.truncated);
        EXPECT_EQ(fit.wordsBroken, c.wordsBroken);
        EXPECT_TRUE(rect.contains(fit.usedRect));
        // With shrinking off the scale may not go below 1.
        EXPECT_GE(fit.fontScale, c.minimumScale.value_or(1));
        if (!c.shrinks || c.truncated) continue;

        // The largest size that fits, in half-point steps: half a point more does not fit.
        double size = c.font.pointSize() * fit.fontScale;
        // remainder takes the nearest multiple, so 15.4999999999 gives nearly 0, where fmod would
        // give nearly 0.5. A step from 56 to 40.5 points is 15.5, a multiple of a half.
        EXPECT_NEAR(std::remainder(c.font.pointSize() - size, 0.5), 0, 1e-9) << size;
        TextLayout larger = layout;
        larger.setFont(c.font.fontWithSize(size + 0.5));
        // Otherwise the larger font would just be shrunk again and fit.
        larger.setAdjustsFontSizeToFitWidth(false);
        platform::TextFit tooLarge = larger.fitInRect(rect);
        EXPECT_TRUE(tooLarge.truncated || tooLarge.wordsBroken) << size + 0.5;
    }
}

TEST(TextLayoutTest, ShrinkingDrawsTheWholeTextWithinItsRectAndMeasuresAtFullSize) {
    TextLayout layout;
    layout.setText("$9,999,999,999,999.99");
    layout.setFont(UIFont::systemFontOfSize(56, UIFontWeight::Bold));
    layout.setAlignment(NSTextAlignment::Center);
    // Measured before shrinking is turned on, to compare with afterwards: measuring must ignore
    // it.
    CGSize natural = layout.sizeThatFits({342, 0});
    layout.setAdjustsFontSizeToFitWidth(true);
    layout.setMinimumScaleFactor(0.45);
    EXPECT_EQ(layout.sizeThatFits({342, 0}), natural);

    Bitmap bitmap(400, 100);
    GraphicsContext context(bitmap);
    // The rectangle leaves 29 points free on the left and, ending at 371 of 400, as many on the
    // right, so ink that runs over its sides would still be on the bitmap and be found.
    context.drawText(layout, {29, 16, 342, 68});
    CGRect ink = inkBounds(bitmap);
    EXPECT_TRUE(CGRect(29, 16, 342, 68).contains(ink)) << ink.minX() << " " << ink.maxX();
    EXPECT_GT(ink.width(), 320); // every digit, not an ellipsis after a few
}

} // namespace
