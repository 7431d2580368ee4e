/*
 * Holds one process-wide scale; values not above zero leave it unchanged.
 */
#include "platform/graphics/screen_scale.h"

namespace {
double g_screenScale = 3;
}

namespace platform {

double screenScale() {
    return g_screenScale;
}

void setScreenScale(double scale) {
    if (scale > 0) g_screenScale = scale;
}

} // namespace platform
