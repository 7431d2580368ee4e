#pragma once

#include "platform/ui/UIView.h"

#include <optional>

enum class UIActivityIndicatorViewStyle { Medium = 100, Large = 101 };

// A spinning ring of spokes that shows work in progress. The spin is a rotation animation on
// the view's layer, so it costs nothing while stopped.
class UIActivityIndicatorView : public UIView {
    ORVALO_CLASS(UIActivityIndicatorView)
public:
    UIActivityIndicatorView();
    explicit UIActivityIndicatorView(const CGRect& frame);
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    void setAnimating(bool animating);
    // Hidden whenever stopped; on by default.
    void setHidesWhenStopped(bool hides);
    UIActivityIndicatorViewStyle style() const { return m_style; }
    void setStyle(UIActivityIndicatorViewStyle style);
    // The spokes' colour; nothing restores the default grey.
    UIColor color() const { return m_color.value_or(UIColor::grayColor()); }
    void setColor(std::optional<UIColor> colour);

    static constexpr const char* animationKey = "spin";

    CGSize sizeThatFits(CGSize size) const override;
    void draw(platform::GraphicsContext& context, const CGRect& rect) override;

private:
    UIActivityIndicatorViewStyle m_style = UIActivityIndicatorViewStyle::Medium;
    std::optional<UIColor> m_color;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
};
