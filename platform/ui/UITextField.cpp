/*
 * Edits and draws one line of text with a caret, a selection and an input method's uncommitted
 * composition. The anchor and caret count UTF-16 units, while m_text and the layout are indexed in
 * UTF-8 bytes, so offsets are converted at each crossing. User edits end in replace, which asks
 * the delegate, changes the text and then reports; caret moves end in select. refreshLayout lays
 * out the shown text, in which a composition stands in for the selection, and for long text only a
 * part around the caret. layoutSubviews then scrolls and places the caret layer, and draw paints
 * the rest.
 */
#include "platform/ui/UITextField.h"

#include "platform/animation/CAAnimation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/PropertyParser.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/text_ranges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Applies on both sides for every border style but None.
constexpr CGFloat kBorderedTextInset = 7;
// This width is also kept free at the end of the line, so a caret after the last character still
// fits.
constexpr CGFloat kCaretWidth = 2;
const std::string kBlinkKey = "blink";
const UIColor kPlaceholderColour = UIColor::white(0.7, 0.6);
// The selection is the tint, faint enough for the text to read through it.
constexpr double kSelectionAlpha = 0.3;

// A field holds one line, so a pasted line break is a space.
std::string asOneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // For "a\r\nb" the break is found at 1, a space is added and the scan resumes at 3, giving
        // "a b". Two separate line feeds give two spaces.
        std::size_t brk = std::min(text.find_first_of("\r\n", i), text.size());
        line.append(text, i, brk - i);
        if (brk == text.size()) break;
        line += ' ';
        i = brk + (text.compare(brk, 2, "\r\n") == 0 ? 2 : 1);
    }
    return line;
}

} // namespace

ORVALO_REGISTER_CLASS(UITextField, UIControl) {
    c.property("text", &UITextField::setText);
    c.property("placeholder", &UITextField::setPlaceholder);
    c.property("font", &UITextField::setFont);
    c.property("textColor", &UITextField::setTextColor);
    c.enumProperty("textAlignment", &UITextField::setTextAlignment,
                   {{"left", NSTextAlignment::Left},
                    {"center", NSTextAlignment::Center},
                    {"right", NSTextAlignment::Right},
                    {"justified", NSTextAlignment::Justified},
                    {"natural", NSTextAlignment::Natural}});
    c.enumProperty("borderStyle", &UITextField::setBorderStyle,
                   {{"none", UITextBorderStyle::None},
                    {"line", UITextBorderStyle::Line},
                    {"bezel", UITextBorderStyle::Bezel},
                    {"roundedRect", UITextBorderStyle::RoundedRect}});
    c.enumProperty("leftViewMode", &UITextField::setLeftViewMode,
                   {{"never", UITextFieldViewMode::Never},
                    {"whileEditing", UITextFieldViewMode::WhileEditing},
                    {"unlessEditing", UITextFieldViewMode::UnlessEditing},
                    {"always", UITextFieldViewMode::Always}});
}

// The caret has a layer of its own, so it can move and blink without the text being drawn again.
// It stays hidden until a layout finds the field being edited.
UITextField::UITextField() : m_font(UIFont::systemFontOfSize(17)), m_caretLayer(CALayer::layer()) {
    m_caretLayer->setHidden(true);
    layer().addSublayer(m_caretLayer);
    refreshLayout();
}

UITextField::UITextField(const CGRect& frame) : UITextField() {
    setFrame(frame);
}

// A change from code: the delegate is not asked and no control event is sent. The same plain text
// leaves the caret alone, but it still replaces styled text; otherwise the caret goes to the end.
void UITextField::setText(std::optional<std::string> text) {
    std::string value = platform::wellFormedUTF8(std::move(text).value_or(""));
    if (value == m_text && !m_attributedText) return;
    m_text = std::move(value);
    m_attributedText.reset();
    m_markedText.clear();
    m_anchor = m_caret = utf16Length(m_text);
    refreshLayout();
    setNeedsLayout();
    setNeedsDisplay();
}

NSAttributedString UITextField::attributedText() const {
    if (m_attributedText) return *m_attributedText;
    return NSAttributedString(m_text, {m_textColor, m_font});
}

void UITextField::setAttributedText(std::optional<NSAttributedString> text) {
    // Read before the next line moves the text away. m_text mirrors the styled string's
    // characters, and replace keeps the two in step.
    m_text = text ? text->string() : std::string();
    m_attributedText = std::move(text);
    m_markedText.clear();
    m_anchor = m_caret = utf16Length(m_text);
    refreshLayout();
    setNeedsLayout();
    setNeedsDisplay();
}

void UITextField::setPlaceholder(std::optional<std::string> placeholder) {
    if (placeholder == m_placeholder) return;
    m_placeholder = std::move(placeholder);
    // The placeholder is drawn only while the field is empty, so otherwise nothing visible has
    // changed.
    if (m_text.empty()) setNeedsDisplay();
}

void UITextField::setFont(const UIFont& font) {
    if (font == m_font) return;
    m_font = font;
    refreshLayout();
    setNeedsLayout();
    setNeedsDisplay();
}

// Nothing means black. Colour alters no widths, so a redraw is enough and no layout is asked for.
void UITextField::setTextColor(std::optional<UIColor> colour) {
    UIColor value = colour.value_or(UIColor::blackColor());
    if (value == m_textColor) return;
    m_textColor = value;
    refreshLayout();
    setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    setNeedsLayout();
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    if (style == m_borderStyle) return;
    m_borderStyle = style;
    setNeedsLayout();
    setNeedsDisplay();
}

void UITextField::setLeftView(std::shared_ptr<UIView> view) {
    if (view == m_leftView) return;
    // The old view may have been given to another parent since, and is then left where it is.
    if (m_leftView && m_leftView->superview() == this) m_leftView->removeFromSuperview();
    m_leftView = std::move(view);
    if (m_leftView) addSubview(m_leftView);
    setNeedsLayout();
    setNeedsDisplay();
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
    if (mode == m_leftViewMode) return;
    m_leftViewMode = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

// The answer depends on m_editing, so a change of focus can show or hide the view and move the
// text. That is why gaining and losing focus both ask for layout.
bool UITextField::leftViewShown() const {
    if (!m_leftView) return false;
    switch (m_leftViewMode) {
    case UITextFieldViewMode::Never:
        return false;
    case UITextFieldViewMode::WhileEditing:
        return m_editing;
    case UITextFieldViewMode::UnlessEditing:
        return !m_editing;
    case UITextFieldViewMode::Always:
        return true;
    }
    return false;
}

// Selection.

NSRange UITextField::selectedRange() const {
    // The anchor stays put while the caret moves, so either may come first: anchor 5 and caret 2
    // give location 2, length 3.
    std::size_t start = std::min(m_anchor, m_caret);
    return {start, std::max(m_anchor, m_caret) - start};
}

void UITextField::setSelectedRange(NSRange range) {
    // Offsets from outside may split a character, so they are moved to character boundaries. The
    // caret ends up at the range's end.
    NSRange snapped = rangeOnCharacterBoundaries(m_text, range);
    select(snapped.location, snapped.end());
}

void UITextField::select(std::size_t anchor, std::size_t caret) {
    // Moving the caret drops an unfinished composition, because the composition is shown in the
    // place of the selection about to change.
    setMarkedText("");
    // Comes before the early return, so pressing an arrow key at the end of the text still shows a
    // solid caret.
    keepCaretSolid();
    if (anchor == m_anchor && caret == m_caret) return;
    // A redraw is needed only if a highlight was or will be visible; a bare caret is moved by
    // layout alone.
    bool highlighted = m_anchor != m_caret || anchor != caret;
    m_anchor = anchor;
    m_caret = caret;
    setNeedsLayout();
    if (highlighted) setNeedsDisplay();
    // The delegate may let go of the field, so it is kept alive until the call returns.
    auto keep = sharedView();
    if (auto d = delegate()) d->textFieldDidChangeSelection(*this);
}

void UITextField::moveLeft(bool extendSelection) {
    // Without extending, a selection collapses to its near edge and the caret takes no further
    // step: with 1 to 3 selected, left goes to 1 and right goes to 3.
    if (!extendSelection && m_anchor != m_caret) {
        std::size_t start = selectedRange().location;
        return select(start, start);
    }
    std::size_t to = previousCharacterOffset(m_text, m_caret);
    // When extending, the anchor is passed back unchanged and only the caret steps; otherwise both
    // land on the new offset.
    select(extendSelection ? m_anchor : to, to);
}

void UITextField::moveRight(bool extendSelection) {
    if (!extendSelection && m_anchor != m_caret) {
        std::size_t end = selectedRange().end();
        return select(end, end);
    }
    std::size_t to = nextCharacterOffset(m_text, m_caret);
    select(extendSelection ? m_anchor : to, to);
}

void UITextField::moveToBeginning(bool extendSelection) {
    select(extendSelection ? m_anchor : 0, 0);
}

void UITextField::moveToEnd(bool extendSelection) {
    std::size_t end = utf16Length(m_text);
    select(extendSelection ? m_anchor : end, end);
}

void UITextField::selectAll() {
    select(0, utf16Length(m_text));
}

// Editing.

void UITextField::insertText(const std::string& text) {
    // A line feed on its own is the return key and never reaches the text.
    if (text == "\n") return returnKey();
    // The committed text takes the composition's place whether or not the delegate lets it in.
    setMarkedText("");
    replace(selectedRange(), text);
}

void UITextField::deleteBackward() {
    NSRange range = selectedRange();
    if (range.length == 0) {
        // At the start there is nothing to delete, and the delegate is not asked.
        if (m_caret == 0) return;
        std::size_t start = previousCharacterOffset(m_text, m_caret);
        // Takes a whole character: with the caret at 3 after a character of two units, the range
        // is location 1, length 2.
        range = {start, m_caret - start};
    }
    replace(range, "");
}

void UITextField::deleteForward() {
    NSRange range = selectedRange();
    if (range.length == 0) {
        std::size_t end = nextCharacterOffset(m_text, m_caret);
        // At the end of the text there is no next character, so nothing happens.
        if (end == m_caret) return;
        range = {m_caret, end - m_caret};
    }
    replace(range, "");
}

void UITextField::copy() {
    NSRange range = selectedRange();
    // With nothing selected the pasteboard keeps what it holds.
    if (range.length == 0) return;
    std::size_t start = utf8Offset(m_text, range.location), end = utf8Offset(m_text, range.end());
    UIPasteboard::generalPasteboard().setString(m_text.substr(start, end - start));
}

void UITextField::cut() {
    NSRange range = selectedRange();
    if (range.length == 0) return;
    // Copied while the text is still there. If the delegate then refuses the removal, the copy
    // stays on the pasteboard.
    copy();
    replace(range, "");
}

void UITextField::paste() {
    auto text = UIPasteboard::generalPasteboard().string();
    if (!text || text->empty() || !platform::isValidUTF8(*text)) return;
    // Goes straight to replace and not through insertText, so a pasted line feed becomes a space
    // instead of acting as the return key.
    replace(selectedRange(), asOneLine(*text));
}

// The composition stays out of m_text, so the delegate is not asked and no editing event is sent.
// An empty string drops it and brings the selected text back into view; if there is none, the call
// returns at once.
void UITextField::setMarkedText(const std::string& text) {
    if (text == m_markedText || !platform::isValidUTF8(text)) return;
    m_markedText = text;
    refreshLayout();
    keepCaretSolid();
    setNeedsLayout();
    setNeedsDisplay();
}

// The way into the text for typing, deleting, cutting and pasting. False means that the
// replacement was not valid UTF-8 or the delegate refused, and then the text is untouched.
bool UITextField::replace(NSRange range, const std::string& replacement) {
    if (!platform::isValidUTF8(replacement)) return false;
    auto keep = sharedView();
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, replacement)) return false;
    // The delegate may have changed the text meanwhile; the range is cut to what is there now.
    std::size_t start = utf8Offset(m_text, range.location);
    // A range whose end would overflow, such as one with the largest possible length, reaches to
    // the end of the text.
    std::size_t end =
        range.length > SIZE_MAX - range.location ? m_text.size() : utf8Offset(m_text, range.end());
    // Both strings are cut at the same byte offsets, which were taken before either one changes.
    if (m_attributedText) m_attributedText->replaceCharacters(start, end - start, replacement);
    m_text.replace(start, end - start, replacement);
    // What follows may join the new text's last character (a combining mark after a letter).
    std::size_t caret = start + replacement.size();
    // Typing "e" before a lone acute accent puts the caret at byte 1, inside the joined character.
    // It moves on to byte 3, as the accent takes two bytes, and is stored as UTF-16 offset 2.
    if (!platform::isCharacterBoundary(m_text, caret)) caret = platform::nextCharacterBoundary(m_text, caret);
    m_markedText.clear();
    m_anchor = m_caret = platform::utf16Offset(m_text, caret);
    // Has to follow the new text, caret and cleared composition, since the layout is built from
    // all three.
    refreshLayout();
    keepCaretSolid();
    setNeedsLayout();
    setNeedsDisplay();
    // Callbacks come last, when text, caret and layout agree, so they may read or edit the field.
    if (auto d = delegate()) d->textFieldDidChangeSelection(*this);
    sendActionsForControlEvents(UIControlEventEditingChanged);
    return true;
}

// The delegate can stop this before anything is sent. After the event the field gives up focus,
// which textFieldShouldEndEditing may still refuse.
void UITextField::returnKey() {
    auto keep = sharedView();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    resignFirstResponder();
}

// The Move commands collapse a selection and the Extend commands keep its anchor; the flag passed
// on is the only difference.
void UITextField::performEditingCommand(UITextEditingCommand command) {
    switch (command) {
    case UITextEditingCommand::MoveLeft:
        return moveLeft(false);
    case UITextEditingCommand::MoveRight:
        return moveRight(false);
    case UITextEditingCommand::MoveToBeginning:
        return moveToBeginning(false);
    case UITextEditingCommand::MoveToEnd:
        return moveToEnd(false);
    case UITextEditingCommand::ExtendLeft:
        return moveLeft(true);
    case UITextEditingCommand::ExtendRight:
        return moveRight(true);
    case UITextEditingCommand::ExtendToBeginning:
        return moveToBeginning(true);
    case UITextEditingCommand::ExtendToEnd:
        return moveToEnd(true);
    case UITextEditingCommand::DeleteBackward:
        return deleteBackward();
    case UITextEditingCommand::DeleteForward:
        return deleteForward();
    case UITextEditingCommand::SelectAll:
        return selectAll();
    case UITextEditingCommand::Copy:
        return copy();
    case UITextEditingCommand::Cut:
        return cut();
    case UITextEditingCommand::Paste:
        return paste();
    case UITextEditingCommand::Return:
        return returnKey();
    }
}

// Focus and touches.

bool UITextField::canBecomeFirstResponder() const {
    return isEnabled();
}

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = sharedView();
    // The delegate is asked before focus moves, so a refusal leaves the focus where it was.
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!UIControl::becomeFirstResponder()) return false;
    // Set only once focus is really gained, and before keepCaretSolid, which does nothing while
    // the field is not being edited.
    m_editing = true;
    keepCaretSolid();
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = sharedView();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    if (!UIControl::resignFirstResponder()) return false;
    // Cleared before the composition is dropped, so a layout made there already starts from the
    // beginning of the text, as an unfocused field shows it. The composition is discarded, not
    // committed.
    m_editing = false;
    setMarkedText("");
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    return true;
}

bool UITextField::beginTrackingWithTouch(const UITouch& touch, const UIEvent*) {
    auto keep = sharedView();
    if (!becomeFirstResponder()) return false;
    // offsetAtPoint takes positions in the layout as positions in m_text, which holds only without
    // a composition.
    setMarkedText("");
    // Focus may have shown the left view and moved the text.
    layoutIfNeeded();
    std::size_t at = offsetAtPoint(touch.locationInView(this));
    // Sets the anchor as well, and a drag then selects from this point.
    select(at, at);
    return true;
}

bool UITextField::continueTrackingWithTouch(const UITouch& touch, const UIEvent*) {
    // Focus may go during the drag, and then tracking ends.
    if (!isFirstResponder()) return false;
    setMarkedText("");
    // The anchor stays where the touch began, so dragging back past it turns the selection round.
    select(m_anchor, offsetAtPoint(touch.locationInView(this)));
    return true;
}

std::size_t UITextField::offsetAtPoint(CGPoint point) const {
    // lineStart already includes alignment and scrolling, so x is a distance within the laid out
    // part.
    CGFloat x = point.x - lineStart(textRectForBounds(bounds()));
    // The nearer edge of the character under the point, as the caret would stand there.
    std::size_t under = m_laidOutFrom + m_layout.characterIndexAtOffset(x);
    std::size_t start = platform::isCharacterBoundary(m_text, under)
                            ? under
                            : platform::previousCharacterBoundary(m_text, under);
    std::size_t end = platform::nextCharacterBoundary(m_text, start);
    // For a character from 20 to 30, x = 24 picks its start and x = 26 its end; the midpoint goes
    // to the start.
    bool nearerStart = std::abs(offsetOf(start) - x) <= std::abs(offsetOf(end) - x);
    return platform::utf16Offset(m_text, nearerStart ? start : end);
}

// Layout and drawing.

void UITextField::refreshLayout() {
    // Callers set the text, selection and composition first: the shown string and the choice of
    // the part to lay out depend on them.
    m_layout.setFont(m_font);
    m_layout.setTextColor(m_textColor);
    std::optional<NSAttributedString> composed;
    if (!m_markedText.empty()) {
        // A copy, so the composition takes the selection's place on screen while the stored text
        // stays whole.
        composed = attributedText();
        NSRange selection = selectedRange();
        std::size_t start = utf8Offset(m_text, selection.location), end = utf8Offset(m_text, selection.end());
        composed->replaceCharacters(start, end - start, m_markedText);
    }
    const std::string& shown = composed ? composed->string() : m_text;
    const NSAttributedString* runs = composed ? &*composed : m_attributedText ? &*m_attributedText : nullptr;
    // laidOutSpan still reads the previous m_laidOutFrom, so the members are assigned only
    // afterwards.
    auto [from, to] = laidOutSpan(shown);
    m_laidOutFrom = from, m_laidOutTo = to;
    if (from == 0 && to == shown.size()) {
        if (runs)
            m_layout.setAttributedText(*runs);
        else
            m_layout.setText(m_text);
        return;
    }
    if (!runs) return m_layout.setText(shown.substr(from, to - from));
    NSAttributedString part = *runs;
    // The tail goes first, so that from and to still fit. To keep 10 to 20 of 30 bytes, the last
    // 10 are cut and then the first 10; cutting the head first would shift the rest.
    part.replaceCharacters(to, shown.size() - to, "");
    part.replaceCharacters(0, from, "");
    m_layout.setAttributedText(std::move(part));
}

namespace {

// Whether the part [from, to) of a shown text of size bytes holds focus well inside: a quarter
// of a part or more from either of its ends that is not the text's own. While it does, the part
// stays, so that moving the caret or typing lays out a new part only now and then.
bool wellInside(std::size_t from, std::size_t to, std::size_t focus, std::size_t size) {
    constexpr std::size_t kMargin = UITextField::laidOutBytes / 4;
    return from <= focus && focus <= to && (from == 0 || focus >= from + kMargin) &&
           (to >= size || focus + kMargin <= to);
}

} // namespace

// If laidOutBytes were 400 and the text 2000 bytes, a focus at 1000 would give 800 to 1200, one at
// 1950 would give 1600 to 2000, and one at 50 would start at 0. The previous start is kept while
// the focus is well inside its part.
std::pair<std::size_t, std::size_t> UITextField::laidOutSpan(const std::string& shown) const {
    if (shown.size() <= laidOutBytes) return {0, shown.size()};
    // The shown text may have become shorter since the last layout, so both the focus and the old
    // part are limited to its size.
    std::size_t focus = std::min(laidOutFocus(), shown.size());
    std::size_t from = m_laidOutFrom;
    if (!wellInside(from, std::min(shown.size(), from + laidOutBytes), focus, shown.size()))
        from = std::min(focus - std::min(focus, laidOutBytes / 2), shown.size() - laidOutBytes);
    // Byte counts can land inside a character. Both ends move back, and the end is counted from
    // the moved start, so the part does not exceed laidOutBytes.
    if (!platform::isCharacterBoundary(shown, from)) from = platform::previousCharacterBoundary(shown, from);
    std::size_t to = std::min(shown.size(), from + laidOutBytes);
    if (!platform::isCharacterBoundary(shown, to)) to = platform::previousCharacterBoundary(shown, to);
    return {from, to};
}

std::size_t UITextField::laidOutFocus() const {
    // An unfocused field shows the beginning of its text, so that is the part it needs.
    return m_editing ? shownCaretIndex() : 0;
}

// Caret moves do not refresh the layout themselves; this replaces the part when the caret comes
// too near one of its ends.
void UITextField::keepFocusLaidOut() {
    std::size_t size = shownLength();
    std::size_t focus = laidOutFocus();
    if (size <= laidOutBytes || wellInside(m_laidOutFrom, m_laidOutTo, focus, size)) return;
    // The caret keeps its place on screen when it was in the old part, as it is after a step.
    bool wasLaidOut = m_laidOutFrom <= focus && focus <= m_laidOutTo;
    // Offsets count from the start of the part, so a new part changes them. A caret at 900 with
    // scroll 700 stands at 200; if the new part puts it at 500, the scroll becomes 300.
    CGFloat onScreen = offsetOf(focus) - m_scroll;
    refreshLayout();
    if (wasLaidOut) m_scroll = offsetOf(focus) - onScreen;
}

// Gives the length without building the composed string: 10 bytes with 3 selected and a
// composition of 6 make 13.
std::size_t UITextField::shownLength() const {
    if (m_markedText.empty()) return m_text.size();
    NSRange selection = selectedRange();
    return m_text.size() - (utf8Offset(m_text, selection.end()) - utf8Offset(m_text, selection.location)) +
           m_markedText.size();
}

CGFloat UITextField::offsetOf(std::size_t shownIndex) const {
    // An index outside the part gives the offset of its nearer edge.
    return m_layout.offsetForIndex(std::clamp(shownIndex, m_laidOutFrom, m_laidOutTo) - m_laidOutFrom);
}

std::vector<std::pair<CGFloat, CGFloat>> UITextField::spansOf(std::size_t start, std::size_t end) const {
    auto laidOut = [&](std::size_t index) {
        return std::clamp(index, m_laidOutFrom, m_laidOutTo) - m_laidOutFrom;
    };
    return m_layout.offsetsForRange(laidOut(start), laidOut(end));
}

std::size_t UITextField::shownCaretIndex() const {
    if (m_markedText.empty()) return utf8Offset(m_text, m_caret);
    // During a composition the caret stands at its end, whatever m_caret says.
    return utf8Offset(m_text, selectedRange().location) + m_markedText.size();
}

// Maps a byte index of m_text to the shown text. With bytes 2 to 5 selected and a composition of 4
// bytes, 1 stays 1, 3 falls back to 2, and 7 becomes 8.
std::size_t UITextField::shownIndexOf(std::size_t textIndex) const {
    if (m_markedText.empty()) return textIndex;
    NSRange selection = selectedRange();
    std::size_t start = utf8Offset(m_text, selection.location), end = utf8Offset(m_text, selection.end());
    if (textIndex <= start) return textIndex;
    if (textIndex < end) return start;
    return textIndex - (end - start) + m_markedText.size();
}

CGFloat UITextField::lineStart(const CGRect& textRect) const {
    if (m_scroll > 0) return textRect.minX() - m_scroll;
    // With a text rectangle from 7, 186 wide, and a line of 84, the room is 100: centred text
    // starts at 57 and right-aligned text at 107. Alignment counts only when the line fits and is
    // not scrolled.
    CGFloat room = textRect.width() - kCaretWidth - m_layout.lineWidth();
    if (room <= 0) return textRect.minX();
    switch (m_alignment) {
    case NSTextAlignment::Center:
        return textRect.minX() + room / 2;
    case NSTextAlignment::Right:
        return textRect.minX() + room;
    case NSTextAlignment::Left:
    case NSTextAlignment::Natural:
    case NSTextAlignment::Justified:
        break;
    }
    return textRect.minX();
}

void UITextField::scrollCaretIntoView() {
    // May replace the layout and m_scroll, so it runs before the width and the caret offset are
    // read.
    keepFocusLaidOut();
    CGFloat room = std::max<CGFloat>(0, textRectForBounds(bounds()).width() - kCaretWidth);
    CGFloat width = m_layout.lineWidth();
    CGFloat scroll = 0;
    if (m_editing && width > room) {
        CGFloat caret = offsetOf(shownCaretIndex());
        // Scrolls no further than needed. With room 100, a line of 300 and no scroll yet, a caret
        // at 150 gives 50. The second clamp leaves no gap after the end of the line.
        scroll = std::clamp<CGFloat>(m_scroll, caret - room, caret);
        scroll = std::clamp<CGFloat>(scroll, 0, width - room);
    }
    if (scroll == m_scroll) return;
    m_scroll = scroll;
    setNeedsDisplay();
}

CGRect UITextField::caretRect() const {
    CGRect textRect = textRectForBounds(bounds());
    CGFloat height = m_font.lineHeight();
    CGFloat x = std::round(lineStart(textRect) + offsetOf(shownCaretIndex()));
    // Rounding must not push the caret out of the text rectangle. The inner max keeps the clamp's
    // bounds in order when the rectangle is narrower than the caret.
    x = std::clamp<CGFloat>(x, textRect.minX(), std::max(textRect.minX(), textRect.maxX() - kCaretWidth));
    return {x, textRect.midY() - height / 2, kCaretWidth, height};
}

// Takes UTF-16 offsets of the stored text and returns a rectangle in the field's coordinates. If
// the range is laid out as several spans, only the first is returned.
CGRect UITextField::firstRectForRange(NSRange range) const {
    std::size_t start = utf8Offset(m_text, range.location), end = utf8Offset(m_text, range.end());
    if (start >= end) return {};
    start = shownIndexOf(start), end = shownIndexOf(end);
    // Only what is laid out has a place.
    if (end <= m_laidOutFrom || start >= m_laidOutTo) return {};
    auto spans = spansOf(start, end);
    if (spans.empty()) return {};
    CGRect textRect = textRectForBounds(bounds());
    CGFloat height = m_font.lineHeight();
    auto [from, to] = spans.front();
    return {lineStart(textRect) + from, textRect.midY() - height / 2, to - from, height};
}

CGRect UITextField::leftViewRectForBounds(const CGRect& rect) const {
    if (!m_leftView) return {};
    CGSize size = m_leftView->frame().size;
    // The view keeps its own size and is centred in height: 24 high in a field of 44, it starts at
    // y = 10.
    return {rect.minX(), rect.minY() + (rect.height() - size.height) / 2, size.width, size.height};
}

CGRect UITextField::textRectForBounds(const CGRect& rect) const {
    CGRect text = rect;
    if (m_borderStyle != UITextBorderStyle::None) text = text.insetBy(kBorderedTextInset, 0);
    if (leftViewShown()) {
        // The wider of border inset and left view counts, not their sum. In a bordered field 200
        // wide, a view of 30 puts the text from 30 to 193, while one of 5 leaves it at 7.
        CGFloat left = std::max(text.minX(), leftViewRectForBounds(rect).maxX());
        text = {left, text.minY(), std::max<CGFloat>(0, text.maxX() - left), text.height()};
    }
    return text;
}

void UITextField::layoutSubviews() {
    if (m_leftView) {
        m_leftView->setHidden(!leftViewShown());
        m_leftView->setFrame(leftViewRectForBounds(bounds()));
    }
    // Must come before caretRect, which depends on the scroll and on the part laid out.
    scrollCaretIntoView();
    // A selected range shows its highlight instead of a caret, except during a composition, which
    // hides the highlight.
    bool caretShown = m_editing && (m_anchor == m_caret || !m_markedText.empty());
    m_caretLayer->setHidden(!caretShown);
    // A hidden caret needs no running animation; keepCaretSolid adds it again at the next move or
    // edit.
    if (!caretShown) return m_caretLayer->removeAnimationForKey(kBlinkKey);
    m_caretLayer->setFrame(caretRect());
    m_caretLayer->setBackgroundColor(tintColor());
}

void UITextField::tintColorDidChange() {
    setNeedsLayout();
    setNeedsDisplay();
}

void UITextField::draw(platform::GraphicsContext& context, const CGRect&) {
    CGRect area = bounds();
    switch (m_borderStyle) {
    case UITextBorderStyle::None:
        break;
    case UITextBorderStyle::Line:
        // Inset by half the line's width, so the whole stroke lies inside the bounds.
        context.strokeRect(area.insetBy(0.5, 0.5), UIColor::blackColor(), 1);
        break;
    case UITextBorderStyle::Bezel:
        context.strokeRect(area.insetBy(0.5, 0.5), UIColor::grayColor(), 1);
        break;
    case UITextBorderStyle::RoundedRect:
        context.fillRoundedRect(area, 5, UIColor::whiteColor());
        context.strokeRoundedRect(area.insetBy(0.25, 0.25), 5, UIColor::white(0.8), 0.5);
        break;
    }

    CGRect textRect = textRectForBounds(area);
    // A composition in an empty field hides the placeholder as well.
    if (m_text.empty() && m_markedText.empty()) {
        if (!m_placeholder || m_placeholder->empty()) return;
        platform::TextLayout placeholder;
        placeholder.setFont(m_font);
        placeholder.setAlignment(m_alignment);
        placeholder.setLineBreakMode(NSLineBreakMode::ByClipping);
        placeholder.setTextColor(kPlaceholderColour);
        placeholder.setText(*m_placeholder);
        placeholder.draw(context, textRect);
        return;
    }

    CGFloat start = lineStart(textRect);
    CGFloat height = m_font.lineHeight();
    CGFloat top = textRect.midY() - height / 2;
    context.save();
    // Scrolled text reaches past the text rectangle, so it is clipped there. The save above and
    // the restore at the end must stay paired, so nothing may return in between.
    context.clipToRect(textRect);
    NSRange selection = selectedRange();
    // During a composition the selected text is not on screen, and byte offsets of m_text would
    // not fit the layout.
    if (m_editing && selection.length > 0 && m_markedText.empty()) {
        UIColor tint = tintColor();
        UIColor highlight = tint.withAlpha(tint.alpha * kSelectionAlpha);
        for (auto [from, to] :
             spansOf(utf8Offset(m_text, selection.location), utf8Offset(m_text, selection.end())))
            context.fillRect({start + from, top, to - from, height}, highlight);
    }
    // Drawn after the highlight, so the glyphs lie on top of it.
    m_layout.drawLine(context, start, textRect);
    if (!m_markedText.empty()) {
        std::size_t from = utf8Offset(m_text, selection.location);
        // Underlines the composition with a line one point high, to show that it is not committed
        // yet.
        for (auto [left, right] : spansOf(from, from + m_markedText.size()))
            context.fillRect({start + left, top + height - 1, right - left, 1}, m_textColor);
    }
    context.restore();
}

// The caret's blink.

void UITextField::keepCaretSolid() {
    if (!m_editing) return;
    // Solid for one interval after a keystroke or a move, then off and on in turn: steps in
    // the caret layer's opacity, which the renderer evaluates from the clock, so a blink costs no
    // work of its own and redraws only the caret.
    auto blink = CAKeyframeAnimation::animationWithKeyPath("opacity");
    blink->values = {0, 0, 1, 1};
    // The first half of each cycle is off and the second half on. For an interval t the caret is
    // solid until t, off until 2t and on until 3t.
    blink->keyTimes = {0, 0.5, 0.5, 1};
    blink->duration = 2 * caretBlinkInterval;
    blink->repeatCount = std::numeric_limits<float>::infinity();
    blink->beginTime = platform::DispatchQueue::main().clock().now() + caretBlinkInterval;
    // Adding under the same key replaces the running blink, so each call starts the solid interval
    // afresh.
    m_caretLayer->addAnimation(blink, kBlinkKey);
}

// A field that already has focus counts as activated; otherwise the result tells whether focus was
// gained, which the delegate may refuse.
bool UITextField::accessibilityActivate() {
    if (!isEnabled() || !canReceiveTouches()) return false;
    return isFirstResponder() || becomeFirstResponder();
}
