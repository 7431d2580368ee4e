#include "platform/ui/UITextField.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/PropertyParser.h"
#include "platform/ui/text_ranges.h"

#include <algorithm>

namespace {

constexpr CGFloat kBorderedTextInset = 7;
constexpr CGFloat kCaretWidth = 2;
const UIColor kPlaceholderColour = UIColor::white(0.7, 0.6);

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

UITextField::UITextField() : m_font(UIFont::systemFontOfSize(17)) {}

UITextField::UITextField(const CGRect& frame) : UITextField() {
    setFrame(frame);
}

void UITextField::setText(std::optional<std::string> text) {
    std::string value = std::move(text).value_or("");
    if (value == m_text && !m_attributedText) return;
    m_text = std::move(value);
    m_attributedText.reset();
    setNeedsDisplay();
}

NSAttributedString UITextField::attributedText() const {
    if (m_attributedText) return *m_attributedText;
    return NSAttributedString(m_text, {m_textColor, m_font});
}

void UITextField::setAttributedText(std::optional<NSAttributedString> text) {
    m_text = text ? text->string() : std::string();
    m_attributedText = std::move(text);
    setNeedsDisplay();
}

void UITextField::setPlaceholder(std::optional<std::string> placeholder) {
    if (placeholder == m_placeholder) return;
    m_placeholder = std::move(placeholder);
    if (m_text.empty()) setNeedsDisplay();
}

void UITextField::setFont(const UIFont& font) {
    if (font == m_font) return;
    m_font = font;
    setNeedsDisplay();
}

void UITextField::setTextColor(std::optional<UIColor> colour) {
    UIColor value = colour.value_or(UIColor::blackColor());
    if (value == m_textColor) return;
    m_textColor = value;
    setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    if (style == m_borderStyle) return;
    m_borderStyle = style;
    setNeedsDisplay();
}

void UITextField::setLeftView(std::shared_ptr<UIView> view) {
    if (view == m_leftView) return;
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

// Editing.

void UITextField::insertText(const std::string& text) {
    if (text == "\n") return returnKey();
    edit({utf16Length(m_text), 0}, text);
}

void UITextField::deleteBackward() {
    if (auto range = lastCharacterRange(m_text)) edit(*range, "");
}

void UITextField::edit(NSRange range, const std::string& replacement) {
    auto keep = sharedView();
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, replacement)) return;
    std::string updated = replacingCharactersInRange(m_text, range, replacement);
    if (m_attributedText) {
        // Runs keep their place around the edit; the typed text takes the field's attributes.
        std::size_t start = utf8Offset(m_text, range.location), end = utf8Offset(m_text, range.end());
        std::size_t inserted = updated.size() + (end - start) - m_text.size();
        NSAttributedString edited(updated);
        for (const auto& run : m_attributedText->runs()) {
            std::size_t runEnd = run.location + run.length;
            if (run.location < start)
                edited.addAttributes(run.attributes, run.location, std::min(runEnd, start) - run.location);
            if (runEnd > end) {
                std::size_t from = std::max(run.location, end);
                edited.addAttributes(run.attributes, from - end + start + inserted, runEnd - from);
            }
        }
        m_attributedText = std::move(edited);
    }
    m_text = std::move(updated);
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidChangeSelection(*this);
    sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::returnKey() {
    auto keep = sharedView();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
}

bool UITextField::canBecomeFirstResponder() const {
    return isEnabled();
}

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = sharedView();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!UIControl::becomeFirstResponder()) return false;
    m_editing = true;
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
    m_editing = false;
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    return true;
}

void UITextField::touchesEnded(const UITouchSet& touches, const UIEvent* event) {
    bool tapped = isEnabled() && isTracking() && !touches.empty() &&
                  pointInside(touches.front()->locationInView(this), event);
    auto keep = sharedView();
    UIControl::touchesEnded(touches, event);
    if (tapped) becomeFirstResponder();
}

// Layout and drawing.

CGRect UITextField::leftViewRectForBounds(const CGRect& rect) const {
    if (!m_leftView) return {};
    CGSize size = m_leftView->frame().size;
    return {rect.minX(), rect.minY() + (rect.height() - size.height) / 2, size.width, size.height};
}

CGRect UITextField::textRectForBounds(const CGRect& rect) const {
    CGRect text = rect;
    if (m_borderStyle != UITextBorderStyle::None) text = text.insetBy(kBorderedTextInset, 0);
    if (leftViewShown()) {
        CGFloat left = std::max(text.minX(), leftViewRectForBounds(rect).maxX());
        text = {left, text.minY(), std::max<CGFloat>(0, text.maxX() - left), text.height()};
    }
    return text;
}

void UITextField::layoutSubviews() {
    if (!m_leftView) return;
    m_leftView->setHidden(!leftViewShown());
    m_leftView->setFrame(leftViewRectForBounds(bounds()));
}

void UITextField::draw(platform::GraphicsContext& context, const CGRect&) {
    CGRect area = bounds();
    switch (m_borderStyle) {
    case UITextBorderStyle::None:
        break;
    case UITextBorderStyle::Line:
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
    platform::TextLayout layout;
    layout.setFont(m_font);
    layout.setAlignment(m_alignment);
    layout.setLineBreakMode(NSLineBreakMode::ByClipping);
    bool placeholderShown = m_text.empty();
    if (!placeholderShown) {
        layout.setTextColor(m_textColor);
        if (m_attributedText)
            layout.setAttributedText(*m_attributedText);
        else
            layout.setText(m_text);
        context.save();
        context.clipToRect(textRect);
        layout.draw(context, textRect);
        context.restore();
    } else if (m_placeholder && !m_placeholder->empty()) {
        layout.setTextColor(kPlaceholderColour);
        layout.setText(*m_placeholder);
        layout.draw(context, textRect);
    }

    if (m_editing) {
        CGFloat width = placeholderShown ? 0 : std::min(layout.sizeThatFits({0, 0}).width, textRect.width());
        CGFloat x = textRect.minX() + width;
        if (m_alignment == NSTextAlignment::Center)
            x = textRect.midX() + width / 2;
        else if (m_alignment == NSTextAlignment::Right)
            x = textRect.maxX();
        CGFloat height = m_font.lineHeight();
        context.fillRect(
            {std::min(x, textRect.maxX() - kCaretWidth), textRect.midY() - height / 2, kCaretWidth, height},
            tintColor());
    }
}
