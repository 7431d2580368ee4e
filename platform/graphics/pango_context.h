#pragma once

// The one Pango context that lays out all text, and font descriptions for it. Layout metrics
// are kept free of hinting so that text measures the same at every device scale.

#include "platform/graphics/UIFont.h"

#include <pango/pango.h>

namespace platform {

PangoContext* sharedPangoContext();
// Has Pango start reading the system's font configuration, which it does on a thread of its
// own, so that the reading overlaps what the program does before its first text (opening a
// window, loading resources) instead of holding that text up.
void beginLoadingFonts();
// A new description; free it with pango_font_description_free.
PangoFontDescription* newFontDescription(const UIFont& font);

} // namespace platform
