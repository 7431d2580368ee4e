/*
 * Translates accessibility traits between the words used in text and a set of bits. Both
 * directions walk the same table, so a new trait needs one entry there to be read and written.
 * Parsing takes one word at a time and stops at the first unknown one.
 */
#include "platform/ui/UIAccessibility.h"

#include <utility>

namespace platform {

namespace {

constexpr std::pair<std::string_view, UIAccessibilityTraits> kTraitNames[] = {
    {"button", UIAccessibilityTraitButton},
    {"link", UIAccessibilityTraitLink},
    {"header", UIAccessibilityTraitHeader},
    {"staticText", UIAccessibilityTraitStaticText},
    {"image", UIAccessibilityTraitImage},
    {"adjustable", UIAccessibilityTraitAdjustable},
    {"selected", UIAccessibilityTraitSelected},
    {"notEnabled", UIAccessibilityTraitNotEnabled},
    {"updatesFrequently", UIAccessibilityTraitUpdatesFrequently},
    {"tabBar", UIAccessibilityTraitTabBar},
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

// Each word adds its bit, so order and repeats do not matter: "button selected" gives 1 | 64 = 65.
// The error text is written only when nothing is returned.
std::optional<UIAccessibilityTraits> accessibilityTraitsNamed(std::string_view text, std::string& error) {
    UIAccessibilityTraits traits = UIAccessibilityTraitNone;
    bool any = false;
    while (!text.empty()) {
        if (isBlank(text.front())) {
            text.remove_prefix(1);
            continue;
        }
        std::size_t end = 0;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        std::string_view word = text.substr(0, end);
        text.remove_prefix(end);
        any = true;
        // The word "none" adds no bit but counts as a word, so "none" alone succeeds where blank
        // text fails.
        if (word == "none") continue;
        bool known = false;
        for (auto& [name, trait] : kTraitNames)
            if (name == word) {
                traits |= trait;
                known = true;
            }
        if (!known) {
            std::string names;
            for (auto& [name, trait] : kTraitNames)
                names += std::string(names.empty() ? "" : ", ") + std::string(name);
            error = "unknown trait '" + std::string(word) + "' (expected none or " + names + ")";
            return std::nullopt;
        }
    }
    if (!any) {
        error = "expected trait names such as button or staticText, or none";
        return std::nullopt;
    }
    return traits;
}

// Names come out in table order, whatever order they were read in, and bits without a table entry
// are left out.
std::string nameOfAccessibilityTraits(UIAccessibilityTraits traits) {
    std::string names;
    for (auto& [name, trait] : kTraitNames)
        if (traits & trait) names += std::string(names.empty() ? "" : " ") + std::string(name);
    return names.empty() ? "none" : names;
}

} // namespace platform
