/*
 * Turns a touch that both begins and ends on the back button into one call of onBack. The bar
 * judges the touches itself, and m_backPressed carries the press from the began call to the ended
 * one.
 */
#include "platform/ui/UINavigationBar.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIWindow.h"

ORVALO_REGISTER_CLASS(UINavigationBar, UIView) {}

UINavigationBar::UINavigationBar() : m_backButton(UIView::create(CGRect(8, 0, 44, height))) {
    setFrame(CGRect(0, 0, UIWindow::screenSize.width, height));
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    setBackgroundColor(UIColor::white(0.11));
    m_backButton->setHidden(true);
    m_backButton->setBorderWidth(2);
    m_backButton->setBorderColor(UIColor::systemBlueColor());
    m_backButton->setCornerRadius(8);
}

UINavigationBar::~UINavigationBar() = default;

bool UINavigationBar::isOnBackButton(const UITouch& touch) const {
    return !m_backButton->isHidden() &&
           m_backButton->bounds().contains(touch.locationInView(m_backButton.get()));
}

void UINavigationBar::touchesBegan(const UITouchSet& touches, const UIEvent*) {
    m_backPressed = !touches.empty() && isOnBackButton(*touches.front());
}

// Moving does not cancel the press: a finger may slide off the button and return, since only the
// first and last positions are tested.
void UINavigationBar::touchesMoved(const UITouchSet&, const UIEvent*) {}

void UINavigationBar::touchesEnded(const UITouchSet& touches, const UIEvent*) {
    bool pressed = m_backPressed;
    // Cleared before onBack runs, because the callback may change the stack and the bar with it.
    m_backPressed = false;
    if (pressed && !touches.empty() && isOnBackButton(*touches.front()) && onBack) onBack();
}

void UINavigationBar::touchesCancelled(const UITouchSet&, const UIEvent*) {
    m_backPressed = false;
}
