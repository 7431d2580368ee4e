#pragma once

#include "platform/ui/UIButton.h"

// A UIButton that resource files name to style an element; it adds nothing of its own.
class DesignableButton : public UIButton {
    ORVALO_CLASS(DesignableButton)
public:
    using UIButton::UIButton;
};
