#pragma once

// The one Pango context that lays out all text, and font descriptions for it. Layout metrics
// are kept free of hinting so that text measures the same at every device scale.

#include "platform/graphics/UIFont.h"

#include <pango/pango.h>

namespace platform {

PangoContext* sharedPangoContext();
// A new description; free it with pango_font_description_free.
PangoFontDescription* newFontDescription(const UIFont& font);

} // namespace platform
