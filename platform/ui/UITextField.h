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

enum class UITextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
enum class UITextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };

// A one-line editable text. A tap makes it the first responder, and the keyboard then edits it
// through insertText and deleteBackward, each edit first offered to the delegate.
class UITextField : public UIControl {
    ORVALO_CLASS(UITextField)
public:
    UITextField();
    explicit UITextField(const CGRect& frame);

    // Never absent: an empty field holds the empty text, and setting no text stores "".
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
    UITextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(UITextBorderStyle style);

    std::shared_ptr<UITextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<UIView>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<UIView> view);
    UITextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(UITextFieldViewMode mode);

    bool isEditing() const { return m_editing; }

    // What a keyboard does. insertText("\n") is the return key.
    void insertText(const std::string& text);
    void deleteBackward();
    bool hasText() const { return !m_text.empty(); }

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    CGRect textRectForBounds(const CGRect& bounds) const;
    CGRect leftViewRectForBounds(const CGRect& bounds) const;

    void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
    void layoutSubviews() override;
    void draw(platform::GraphicsContext& context, const CGRect& rect) override;
    void tintColorDidChange() override { setNeedsDisplay(); }

private:
    bool leftViewShown() const;
    // Asks the delegate, then applies the edit and reports it.
    void edit(NSRange range, const std::string& replacement);
    void returnKey();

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
};
