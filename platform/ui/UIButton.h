#pragma once

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKey.h"
#include "platform/ui/UILabel.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

enum class UIButtonType { Custom = 0, System = 1 };

// A control with a title, an image and a background image for each state. A state without
// its own value shows the normal state's. The image sits left of the title, and the two are
// centred together; the background image is stretched over the whole button.
class UIButton : public UIControl {
    ORVALO_CLASS(UIButton)
public:
    UIButton();
    explicit UIButton(const CGRect& frame);
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

    // A system button draws its title and template images in the tint colour and dims them
    // while highlighted; a custom one shows them as they are.
    void setButtonType(UIButtonType type);

    void setTitle(std::optional<std::string> title, UIControlState state);
    std::optional<std::string> titleForState(UIControlState state) const;
    void setTitleColor(std::optional<UIColor> colour, UIControlState state);
    std::optional<UIColor> titleColorForState(UIControlState state) const;
    void setImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> imageForState(UIControlState state) const;
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> backgroundImageForState(UIControlState state) const;

    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    UIColor currentTitleColor() const;
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
    std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    const std::shared_ptr<UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<UIImageView>& imageView() const { return m_imageView; }

    // The key that presses the button when the screen it is on is on top and nothing else takes
    // the key (a keypad's digits, Return for a screen's main button).
    const std::optional<UIKey>& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::optional<UIKey> key) { m_keyEquivalent = key; }

    void setContentEdgeInsets(const UIEdgeInsets& insets);
    void setTitleEdgeInsets(const UIEdgeInsets& insets);
    void setImageEdgeInsets(const UIEdgeInsets& insets);

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void draw(platform::GraphicsContext& context, const CGRect& rect) override;
    void tintColorDidChange() override;

protected:
    void stateDidChange() override;
    // A button named by its title; one that shows only an image needs a label given.
    bool defaultIsAccessibilityElement() const override { return true; }
    std::optional<std::string> defaultAccessibilityLabel() const override;
    UIAccessibilityTraits defaultAccessibilityTraits() const override;

private:
    template <typename T>
    static std::optional<T> lookup(const std::map<UIControlState, T>& values, UIControlState state);
    void updateContent();

    UIButtonType m_type = UIButtonType::Custom;
    std::map<UIControlState, std::string> m_titles;
    std::map<UIControlState, UIColor> m_titleColors;
    std::map<UIControlState, std::shared_ptr<UIImage>> m_images;
    std::map<UIControlState, std::shared_ptr<UIImage>> m_backgroundImages;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIImageView> m_imageView;
    std::optional<UIKey> m_keyEquivalent;
    UIEdgeInsets m_contentEdgeInsets;
    UIEdgeInsets m_titleEdgeInsets;
    UIEdgeInsets m_imageEdgeInsets;
};
