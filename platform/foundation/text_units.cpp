#include "platform/foundation/text_units.h"

#include <algorithm>

namespace platform {

std::size_t utf8Offset(std::string_view text, std::size_t utf16Offset) {
    std::size_t units = 0, i = 0;
    while (i < text.size() && units < utf16Offset) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1; // a character outside the basic plane takes two units
        i = std::min(text.size(), i + bytes);
    }
    return i;
}

} // namespace platform
