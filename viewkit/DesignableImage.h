#pragma once

#include "platform/ui/UIImageView.h"

// A UIImageView that resource files name to style an element; it adds nothing of its own.
class DesignableImage : public UIImageView {
    ORVALO_CLASS(DesignableImage)
public:
    using UIImageView::UIImageView;
};
