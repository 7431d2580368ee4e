#pragma once

// Case mapping of texts for people, as the phone platform does it: ICU's full mappings, which
// may change a text's length (ß upper-cases to SS), in the root locale so that results do not
// depend on the user's language (no Turkish dotless i in a contact search).

#include <string>
#include <string_view>

namespace platform {

std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// The first user-perceived character of a text (a whole flag, a letter with its accents); the
// empty text for the empty text.
std::string firstCharacter(std::string_view text);

} // namespace platform
