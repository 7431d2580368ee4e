#pragma once

#include <cstddef>

// A range of text in UTF-16 code units, as text-editing delegates receive it.
struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    friend bool operator==(const NSRange&, const NSRange&) = default;
};
