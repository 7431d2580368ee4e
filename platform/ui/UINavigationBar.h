#pragma once

#include "platform/ui/UIView.h"

#include <functional>
#include <memory>

// A plain 44-point bar with a back button at its leading edge, shown by a navigation controller
// below the status area.
class UINavigationBar : public UIView {
    ORVALO_CLASS(UINavigationBar)
public:
    static constexpr CGFloat height = 44;

    UINavigationBar();
    ~UINavigationBar() override;

    void setBackButtonHidden(bool hidden) { m_backButton->setHidden(hidden); }
    // Called when the back button is tapped.
    std::function<void()> onBack;

    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;

private:
    bool isOnBackButton(const UITouch& touch) const;

    std::shared_ptr<UIView> m_backButton;
    bool m_backPressed = false;
};
