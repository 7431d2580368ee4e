#pragma once

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/NSRange.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UITextFieldDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class UITextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
enum class UITextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };

// What a keyboard asks of the field being edited; hosts map their keys to these.
enum class UITextEditingCommand {
    MoveLeft,
    MoveRight,
    MoveToBeginning,
    MoveToEnd,
    ExtendLeft,
    ExtendRight,
    ExtendToBeginning,
    ExtendToEnd,
    DeleteBackward,
    DeleteForward,
    SelectAll,
    Copy,
    Cut,
    Paste,
    Return,
};

// A one-line editable text. A press makes it the first responder and places the caret; a drag
// selects. The keyboard then edits it: every change of the text, whatever its source, is first
// offered to the delegate with its UTF-16 range and applied only if the delegate agrees.
//
// The selection is kept in UTF-16 units, always on user-perceived character boundaries. Text
// wider than the field scrolls sideways to keep the caret in sight. The caret is a small layer
// of its own whose blink is a layer animation, so a blink redraws only the caret.
class UITextField : public UIControl {
    ORVALO_CLASS(UITextField)
public:
    UITextField();
    explicit UITextField(const CGRect& frame);

    // Never absent: an empty field holds the empty text, and setting no text stores "".
    // Setting the text puts the caret at its end.
    const std::string& text() const { return m_text; }
    void setText(std::optional<std::string> text);
    // The attributed text, or the plain text with the field's font and colour.
    NSAttributedString attributedText() const;
    void setAttributedText(std::optional<NSAttributedString> text);

    const std::optional<std::string>& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::optional<std::string> placeholder);
    const UIFont& font() const { return m_font; }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return m_textColor; }
    // Nothing restores the default, black.
    void setTextColor(std::optional<UIColor> colour);
    NSTextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(NSTextAlignment alignment);
    void setBorderStyle(UITextBorderStyle style);

    std::shared_ptr<UITextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<UIView>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<UIView> view);
    UITextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(UITextFieldViewMode mode);

    bool isEditing() const { return m_editing; }

    // The selection in UTF-16 units of text(); an empty range is the caret.
    NSRange selectedRange() const;
    // Cut to the text and widened to whole user-perceived characters.
    void setSelectedRange(NSRange range);

    // What a keyboard does. Text replaces the selection; insertText("\n") is the return key,
    // which asks the delegate, sends EditingDidEndOnExit and ends editing.
    void insertText(const std::string& text);
    // The selection, or else the one character before (after) the caret.
    void deleteBackward();
    void deleteForward();
    bool hasText() const { return !m_text.empty(); }

    // The caret moves by one user-perceived character in text order, or to an end. Without
    // extending, a selection collapses to its start (moving left) or end (moving right);
    // extending moves only the selection's moving end.
    void moveLeft(bool extendSelection);
    void moveRight(bool extendSelection);
    void moveToBeginning(bool extendSelection);
    void moveToEnd(bool extendSelection);
    void selectAll();

    // Through the general pasteboard. Pasting text that is not valid UTF-8 does nothing; line
    // breaks in pasted text become spaces, as the field holds one line.
    void copy();
    void cut();
    void paste();

    // An input method's composition, shown in place of the selection until insertText commits
    // it or an empty text clears it. It is not part of text() and no delegate hears of it.
    const std::string& markedText() const { return m_markedText; }
    void setMarkedText(const std::string& text);

    void performEditingCommand(UITextEditingCommand command);

    // Where the caret is drawn, in the field's coordinates.
    CGRect caretRect() const;
    // Where the characters of a range are drawn, in the field's coordinates: the first span they
    // cover from the left, a line high, as scrolled. Empty for an empty range or text not laid out.
    CGRect firstRectForRange(NSRange range) const;
    // Of a text longer than this, a field lays out only this many bytes around its caret: several
    // times what its width shows of any text, so that a key typed into a long text costs what one
    // typed into a short text does, and moving the caret lays out a new part only now and then.
    static constexpr std::size_t laidOutBytes = 1536;
    static_assert(laidOutBytes <= platform::TextLayout::kMostLaidOutBytes);
    // The field's text as it is laid out to be drawn, marked text included: all of it, or of a
    // text longer than laidOutBytes, the part around the caret (around the start while not
    // editing), which begins at byte laidOutFrom() of the text shown.
    const platform::TextLayout& textLayout() const { return m_layout; }
    std::size_t laidOutFrom() const { return m_laidOutFrom; }
    const CALayer& caretLayer() const { return *m_caretLayer; }

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    CGRect textRectForBounds(const CGRect& bounds) const;
    CGRect leftViewRectForBounds(const CGRect& bounds) const;

    bool beginTrackingWithTouch(const UITouch& touch, const UIEvent* event) override;
    bool continueTrackingWithTouch(const UITouch& touch, const UIEvent* event) override;
    void layoutSubviews() override;
    void draw(platform::GraphicsContext& context, const CGRect& rect) override;
    void tintColorDidChange() override;

    // How long the caret stays on, and off, while it blinks.
    static constexpr double caretBlinkInterval = 0.5;

    // Activating a field starts editing it.
    bool accessibilityActivate() override;

protected:
    // Named by its placeholder unless given a label; its text is its value.
    bool defaultIsAccessibilityElement() const override { return true; }
    std::optional<std::string> defaultAccessibilityLabel() const override { return m_placeholder; }
    std::optional<std::string> defaultAccessibilityValue() const override { return m_text; }
    UIAccessibilityTraits defaultAccessibilityTraits() const override {
        return isEnabled() ? UIAccessibilityTraits{UIAccessibilityTraitNone} : UIAccessibilityTraitNotEnabled;
    }

private:
    bool leftViewShown() const;
    // Asks the delegate, then applies the edit, puts the caret after the new text and reports
    // the change. Returns whether the edit was applied.
    bool replace(NSRange range, const std::string& replacement);
    void returnKey();
    // Moves the selection; anchor stays put while caret moves. Both are on boundaries.
    void select(std::size_t anchor, std::size_t caret);
    std::size_t offsetAtPoint(CGPoint point) const;
    // The text shown: the text with the composition in place of the selection, laid out whole
    // or in part (laidOutSpan).
    void refreshLayout();
    std::pair<std::size_t, std::size_t> laidOutSpan(const std::string& shown) const;
    // Where the part laid out must be: at the caret while editing, else at the start.
    std::size_t laidOutFocus() const;
    // Lays out another part once the focus nears the end of the one laid out.
    void keepFocusLaidOut();
    std::size_t shownLength() const;
    // Where the caret stands before a byte of the text shown, and the spans between two, from the
    // line's start; clamped to the part laid out.
    CGFloat offsetOf(std::size_t shownIndex) const;
    std::vector<std::pair<CGFloat, CGFloat>> spansOf(std::size_t start, std::size_t end) const;
    std::size_t shownCaretIndex() const;
    // Where a byte of the text stands in the text shown, which has the composition in place of
    // the selection.
    std::size_t shownIndexOf(std::size_t textIndex) const;
    CGFloat lineStart(const CGRect& textRect) const;
    void scrollCaretIntoView();
    void keepCaretSolid();

    std::string m_text;
    std::optional<NSAttributedString> m_attributedText;
    std::optional<std::string> m_placeholder;
    UIFont m_font;
    UIColor m_textColor = UIColor::blackColor();
    NSTextAlignment m_alignment = NSTextAlignment::Natural;
    UITextBorderStyle m_borderStyle = UITextBorderStyle::None;
    std::weak_ptr<UITextFieldDelegate> m_delegate;
    std::shared_ptr<UIView> m_leftView;
    UITextFieldViewMode m_leftViewMode = UITextFieldViewMode::Never;
    bool m_editing = false;

    std::size_t m_anchor = 0; // UTF-16 units
    std::size_t m_caret = 0;
    std::string m_markedText;
    platform::TextLayout m_layout;
    std::size_t m_laidOutFrom = 0, m_laidOutTo = 0; // bytes of the text shown that m_layout holds
    CGFloat m_scroll = 0; // how far the line is shifted left to keep the caret in sight
    std::shared_ptr<CALayer> m_caretLayer;
};
