#pragma once

// Background colours for a button's highlighted, disabled and selected states; resource files
// set them by name on any button. A colour is shown as a one-pixel background image that the button
// stretches over itself in that state only; the normal state's background is never touched.
// Each button keeps its own three colours, stored beside it rather than in it, so every button
// has them without UIButton knowing about them.
//
// The buttons must be held by std::shared_ptr, as every view is.

#include "platform/graphics/UIColor.h"
#include "platform/ui/UIButton.h"

#include <optional>

std::optional<UIColor> disabledColor(const UIButton& button);
void setDisabledColor(UIButton& button, std::optional<UIColor> colour);
std::optional<UIColor> highlightedColor(const UIButton& button);
void setHighlightedColor(UIButton& button, std::optional<UIColor> colour);
std::optional<UIColor> selectedColor(const UIButton& button);
void setSelectedColor(UIButton& button, std::optional<UIColor> colour);
