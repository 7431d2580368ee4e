#pragma once

#include "platform/ui/UILabel.h"

// A UILabel that resource files name to style an element; it adds nothing of its own.
class DesignableLabel : public UILabel {
    ORVALO_CLASS(DesignableLabel)
public:
    using UILabel::UILabel;
};
