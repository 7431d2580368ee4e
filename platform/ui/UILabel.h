#pragma once

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UIView.h"

#include <optional>
#include <string>

// A read-only text. It takes no touches unless told to, so a touch on it goes to the view
// beneath.
class UILabel : public UIView {
    ORVALO_CLASS(UILabel)
public:
    UILabel();
    explicit UILabel(const CGRect& frame);

    // An absent text shows nothing. Setting the text drops any attributed text, and setting an
    // attributed text sets the text to its string.
    const std::optional<std::string>& text() const { return m_text; }
    void setText(std::optional<std::string> text);
    // The attributed text, or the plain text with the label's font and colour.
    std::optional<NSAttributedString> attributedText() const;
    void setAttributedText(std::optional<NSAttributedString> text);

    const UIFont& font() const { return m_layout.font(); }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return m_layout.textColor(); }
    // Nothing restores the default, black.
    void setTextColor(std::optional<UIColor> colour);
    NSTextAlignment textAlignment() const { return m_layout.alignment(); }
    void setTextAlignment(NSTextAlignment alignment);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return m_layout.numberOfLines(); }
    void setNumberOfLines(int lines);
    NSLineBreakMode lineBreakMode() const { return m_layout.lineBreakMode(); }
    void setLineBreakMode(NSLineBreakMode mode);
    // A text too wide for the label shrinks to fit, down to minimumScaleFactor of its font
    // size, before it is truncated.
    bool adjustsFontSizeToFitWidth() const { return m_layout.adjustsFontSizeToFitWidth(); }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumScaleFactor() const { return m_layout.minimumScaleFactor(); }
    void setMinimumScaleFactor(CGFloat factor);

    // How the text lies in the label's bounds as it is drawn.
    platform::TextFit textFit() const { return m_layout.fitInRect(bounds()); }
    // The text as it is laid out to be drawn.
    const platform::TextLayout& textLayout() const { return m_layout; }

    CGSize sizeThatFits(CGSize size) const override;
    void draw(platform::GraphicsContext& context, const CGRect& rect) override;

protected:
    // Static text named by its text, when it has one.
    bool defaultIsAccessibilityElement() const override { return m_text && !m_text->empty(); }
    std::optional<std::string> defaultAccessibilityLabel() const override { return m_text; }
    UIAccessibilityTraits defaultAccessibilityTraits() const override {
        return UIAccessibilityTraitStaticText;
    }

private:
    std::optional<std::string> m_text;
    platform::TextLayout m_layout;
};
