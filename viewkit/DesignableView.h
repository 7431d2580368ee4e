#pragma once

#include "platform/ui/UIView.h"

// A UIView that resource files name to style an element; it adds nothing of its own.
class DesignableView : public UIView {
    ORVALO_CLASS(DesignableView)
public:
    using UIView::UIView;
};
