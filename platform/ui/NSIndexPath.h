#pragma once

#include <compare>

// A row of a table: its section, then its row within the section.
struct NSIndexPath {
    long section = 0;
    long row = 0;

    friend auto operator<=>(const NSIndexPath&, const NSIndexPath&) = default;
};
