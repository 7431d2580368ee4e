#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The byte offset in UTF-8 text of an offset counted in UTF-16 units, as the phone's text
// ranges count; clamped to the end of the text.
std::size_t utf8Offset(std::string_view text, std::size_t utf16Offset);

} // namespace platform
