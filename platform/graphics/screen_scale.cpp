/*
 * Answers the constant 3, whatever screen is in use.
 */
#include "platform/graphics/screen_scale.h"

namespace platform {

double screenScale() {
    return 3;
}

} // namespace platform
