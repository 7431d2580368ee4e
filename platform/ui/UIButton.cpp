/*
 * Shows a title and an image side by side over an optional background, choosing each by the
 * control's state. Titles, colours and images are kept in maps keyed by state, and updateContent
 * copies the entries for the current state into the label and image view. Setters, state changes
 * and tint changes therefore lead back to updateContent, which asks for layout and drawing. The
 * background has no subview: draw looks it up each time. The registration block at the top lets
 * resource files reach the same setters.
 */
#include "platform/ui/UIButton.h"

#include "platform/ui/PropertyParser.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr CGFloat kSystemHighlightAlpha = 0.2;
constexpr CGFloat kSystemDisabledAlpha = 0.35;

// Resource files set the normal state by the plain name and other states by a prefix:
// "title", "highlightedTitle", "selectedTitle", "disabledTitle".
const std::pair<const char*, UIControlState> kStatePrefixes[] = {
    {"", UIControlStateNormal},
    {"highlighted", UIControlStateHighlighted},
    {"selected", UIControlStateSelected},
    {"disabled", UIControlStateDisabled},
};

// Joins prefix and name in camel case: "highlighted" and "titleColor" give
// "highlightedTitleColor", while an empty prefix leaves the name as it is. The name must not be
// empty, since its first letter is replaced.
std::string stateName(const char* prefix, std::string name) {
    if (!*prefix) return name;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return prefix + name;
}

} // namespace

// Custom setters return an empty string on success and the error message otherwise. Each captures
// its own copy of the state, because it runs long after the loop has ended.
ORVALO_REGISTER_CLASS(UIButton, UIControl) {
    for (auto [prefix, state] : kStatePrefixes) {
        UIControlState s = state;
        c.customProperty(stateName(prefix, "title"), [s](UIButton& button, std::string_view text) {
            button.setTitle(std::string(text), s);
            return std::string();
        });
        // The text "none" parses to an absent colour, which removes the entry for this state
        // instead of failing.
        c.customProperty(stateName(prefix, "titleColor"), [s](UIButton& button, std::string_view text) {
            auto parsed = platform::PropertyParser<std::optional<UIColor>>::parse(text);
            if (!parsed.value) return parsed.error;
            button.setTitleColor(*parsed.value, s);
            return std::string();
        });
        // This parser yields a value for every text, so the result is used without a check. A null
        // image clears the state's entry.
        c.customProperty(stateName(prefix, "image"), [s](UIButton& button, std::string_view text) {
            button.setImage(*platform::PropertyParser<std::shared_ptr<UIImage>>::parse(text).value, s);
            return std::string();
        });
        c.customProperty(stateName(prefix, "backgroundImage"), [s](UIButton& button, std::string_view text) {
            button.setBackgroundImage(*platform::PropertyParser<std::shared_ptr<UIImage>>::parse(text).value,
                                      s);
            return std::string();
        });
    }
    c.customProperty("keyEquivalent", [](UIButton& button, std::string_view text) {
        auto key = platform::keyNamed(text);
        if (!key) return "'" + std::string(text) + "' is not a key (for example 5, Backspace or Return)";
        button.setKeyEquivalent(*key);
        return std::string();
    });
    c.enumProperty("buttonType", &UIButton::setButtonType,
                   {{"custom", UIButtonType::Custom}, {"system", UIButtonType::System}});
    // The font belongs to the label and is shared by all states. A new font changes the title's
    // size, hence the layout request.
    c.customProperty("font", [](UIButton& button, std::string_view text) {
        auto parsed = platform::PropertyParser<UIFont>::parse(text);
        if (!parsed.value) return parsed.error;
        button.titleLabel()->setFont(*parsed.value);
        button.setNeedsLayout();
        return std::string();
    });
    c.property("contentEdgeInsets", &UIButton::setContentEdgeInsets);
    c.property("titleEdgeInsets", &UIButton::setTitleEdgeInsets);
    c.property("imageEdgeInsets", &UIButton::setImageEdgeInsets);
}

UIButton::UIButton()
    : m_titleLabel(std::make_shared<UILabel>()), m_imageView(std::make_shared<UIImageView>()) {
    m_titleLabel->setFont(UIFont::systemFontOfSize(15));
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    m_imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
    // The image view is added first, so the title lies above it where they overlap. Both must
    // exist before updateContent fills them.
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    updateContent();
}

UIButton::UIButton(const CGRect& frame) : UIButton() {
    setFrame(frame);
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    auto button = std::make_shared<UIButton>();
    button->setButtonType(type);
    return button;
}

// Changing to the system type replaces the label's font, so a font of one's own has to be set
// afterwards. Changing back to custom keeps the font as it is.
void UIButton::setButtonType(UIButtonType type) {
    if (type == m_type) return;
    m_type = type;
    if (type == UIButtonType::System)
        m_titleLabel->setFont(UIFont::systemFontOfSize(15, UIFontWeight::Medium));
    updateContent();
}

// Looks for the exact state, then for the normal one. States are combined bits, so a button both
// selected and highlighted does not pick up an entry made for selected alone; it falls back to
// normal.
template <typename T>
std::optional<T> UIButton::lookup(const std::map<UIControlState, T>& values, UIControlState state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (auto it = values.find(UIControlStateNormal); it != values.end()) return it->second;
    return std::nullopt;
}

// An absent title removes the entry, so the state shows the normal title again. An empty string is
// stored, and so blanks the title in that state.
void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    if (title)
        m_titles[state] = std::move(*title);
    else
        m_titles.erase(state);
    updateContent();
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const {
    return lookup(m_titles, state);
}

void UIButton::setTitleColor(std::optional<UIColor> colour, UIControlState state) {
    if (colour)
        m_titleColors[state] = *colour;
    else
        m_titleColors.erase(state);
    updateContent();
}

std::optional<UIColor> UIButton::titleColorForState(UIControlState state) const {
    return lookup(m_titleColors, state);
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    updateContent();
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const {
    return lookup(m_images, state).value_or(nullptr);
}

// The background takes no part in size or layout, so redrawing is enough.
void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state) {
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    setNeedsDisplay();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

// The state's own colour comes first, then the normal one, and only then the default for the type.
UIColor UIButton::currentTitleColor() const {
    if (auto colour = titleColorForState(state())) return *colour;
    return m_type == UIButtonType::System ? tintColor() : UIColor::whiteColor();
}

void UIButton::setContentEdgeInsets(const UIEdgeInsets& insets) {
    m_contentEdgeInsets = insets;
    setNeedsLayout();
}

void UIButton::setTitleEdgeInsets(const UIEdgeInsets& insets) {
    m_titleEdgeInsets = insets;
    setNeedsLayout();
}

void UIButton::setImageEdgeInsets(const UIEdgeInsets& insets) {
    m_imageEdgeInsets = insets;
    setNeedsLayout();
}

void UIButton::stateDidChange() {
    UIControl::stateDidChange();
    updateContent();
}

// The label holds a copy of the colour, so a new tint reaches it only through updateContent.
void UIButton::tintColorDidChange() {
    // A system button's title and a template background are drawn in the tint.
    setNeedsDisplay();
    updateContent();
}

void UIButton::updateContent() {
    UIControlState current = state();
    m_titleLabel->setText(currentTitle());
    m_titleLabel->setTextColor(currentTitleColor());
    std::shared_ptr<UIImage> image = currentImage();
    // Only images that leave the rendering mode open become templates; an explicit mode is kept.
    if (image && m_type == UIButtonType::System && image->renderingMode() == UIImageRenderingMode::Automatic)
        image = image->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate);
    m_imageView->setImage(image);

    CGFloat alpha = 1;
    if (m_type == UIButtonType::System) {
        // A system button fades when pressed or disabled unless a title colour is set for exactly
        // this state; a normal colour does not prevent the fade. When both bits are set, the
        // highlighted alpha wins.
        if ((current & UIControlStateHighlighted) && !m_titleColors.count(current))
            alpha = kSystemHighlightAlpha;
        else if ((current & UIControlStateDisabled) && !m_titleColors.count(current))
            alpha = kSystemDisabledAlpha;
    }
    m_titleLabel->setAlpha(alpha);
    m_imageView->setAlpha(alpha);
    // These hidden flags also tell sizeThatFits and layoutSubviews to count an empty part as zero
    // size, so they must be set before layout.
    m_titleLabel->setHidden(m_titleLabel->text().value_or("").empty());
    m_imageView->setHidden(!image);
    setNeedsLayout();
    setNeedsDisplay();
}

// Widths add up and the larger height counts. A 60 × 18 title and a 20 × 20 image with insets of
// 10 at the sides and 5 above and below give 100 × 30. Title and image insets only shift the
// parts, so they are not counted.
CGSize UIButton::sizeThatFits(CGSize size) const {
    CGSize title = m_titleLabel->isHidden() ? CGSize{} : m_titleLabel->sizeThatFits({0, 0});
    CGSize image = m_imageView->isHidden() ? CGSize{} : m_imageView->sizeThatFits(size);
    return {title.width + image.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right,
            std::max(title.height, image.height) + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom};
}

void UIButton::layoutSubviews() {
    CGRect content = UIEdgeInsetsInsetRect(bounds(), m_contentEdgeInsets);
    CGSize image = m_imageView->isHidden() ? CGSize{} : m_imageView->sizeThatFits(content.size);
    // An image too large for the content area shrinks in proportion: 40 × 40 in an area of 100 ×
    // 20 scales by 0.5 to 20 × 20. The lower limit of 0 covers insets larger than the button.
    if (image.width > content.width() || image.height > content.height()) {
        CGFloat scale = std::min(content.width() / image.width, content.height() / image.height);
        image = {image.width * std::max<CGFloat>(0, scale), image.height * std::max<CGFloat>(0, scale)};
    }
    CGSize title;
    if (!m_titleLabel->isHidden()) {
        title = m_titleLabel->sizeThatFits({0, 0});
        // The image takes its width first and the title gets what is left, never less than 0.
        title.width = std::min(title.width, std::max<CGFloat>(0, content.width() - image.width));
        title.height = std::min(title.height, content.height());
    }
    // Image and title are placed as one block. With content from 0 to 200, an image 20 wide and a
    // title 60 wide, x is 100 - 40 = 60 and the title starts at 80.
    CGFloat x = content.midX() - (image.width + title.width) / 2;
    switch (contentHorizontalAlignment()) {
    case UIControlContentHorizontalAlignment::Left:
    case UIControlContentHorizontalAlignment::Leading:
        x = content.minX();
        break;
    case UIControlContentHorizontalAlignment::Right:
    case UIControlContentHorizontalAlignment::Trailing:
        x = content.maxX() - image.width - title.width;
        break;
    // Fill keeps the centred x computed above; nothing is stretched.
    case UIControlContentHorizontalAlignment::Center:
    case UIControlContentHorizontalAlignment::Fill:
        break;
    }
    // Insets move a part by half their difference: the part stays centred in the inset area.
    auto shift = [](const UIEdgeInsets& i) {
        return CGPoint{(i.left - i.right) / 2, (i.top - i.bottom) / 2};
    };
    // A left inset of 10 with a right inset of 0 moves a part 5 to the right, and equal insets
    // cancel out. The sizes are already settled and do not change.
    CGPoint imageShift = shift(m_imageEdgeInsets), titleShift = shift(m_titleEdgeInsets);
    m_imageView->setFrame(
        {x + imageShift.x, content.midY() - image.height / 2 + imageShift.y, image.width, image.height});
    m_titleLabel->setFrame({x + image.width + titleShift.x, content.midY() - title.height / 2 + titleShift.y,
                            title.width, title.height});
}

// Fills the whole bounds, ignoring the content insets. Only an explicit template takes the tint;
// unlike the foreground image, an automatic one is not turned into a template for system buttons.
void UIButton::draw(platform::GraphicsContext& context, const CGRect&) {
    auto background = currentBackgroundImage();
    if (!background) return;
    std::optional<UIColor> tint;
    if (background->renderingMode() == UIImageRenderingMode::AlwaysTemplate) tint = tintColor();
    background->draw(context, bounds(), tint);
}

// An empty title counts as no label, so a button showing only an image reports none unless one is
// set.
std::optional<std::string> UIButton::defaultAccessibilityLabel() const {
    auto title = currentTitle();
    if (!title || title->empty()) return std::nullopt;
    return title;
}

UIAccessibilityTraits UIButton::defaultAccessibilityTraits() const {
    UIAccessibilityTraits traits = UIAccessibilityTraitButton;
    if (!isEnabled()) traits |= UIAccessibilityTraitNotEnabled;
    if (isSelected()) traits |= UIAccessibilityTraitSelected;
    return traits;
}
