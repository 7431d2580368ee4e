#pragma once

// Text with runs of attributes (colour, font). Run ranges are in UTF-8 bytes of string();
// addAttributesForUTF16Range converts from the UTF-16 ranges that text-editing delegates use.

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NSAttributedString {
public:
    struct Attributes {
        std::optional<UIColor> foregroundColor;
        std::optional<UIFont> font;
        friend bool operator==(const Attributes&, const Attributes&) = default;
    };
    struct Run {
        std::size_t location = 0; // UTF-8 bytes
        std::size_t length = 0;
        Attributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, Attributes attributes = {});

    const std::string& string() const { return m_text; }
    std::size_t length() const { return m_text.size(); }
    const std::vector<Run>& runs() const { return m_runs; }

    // Later attributes win where ranges overlap; ranges are clamped to the text.
    void addAttributes(const Attributes& attributes, std::size_t location, std::size_t length);
    void addAttributesForUTF16Range(const Attributes& attributes, std::size_t location, std::size_t length);
    void append(const NSAttributedString& other);
    // Replaces length bytes at location (clamped to the text) with text, which takes no
    // attributes of its own; the runs before and after keep theirs.
    void replaceCharacters(std::size_t location, std::size_t length, std::string_view text);

    friend bool operator==(const NSAttributedString&, const NSAttributedString&) = default;

private:
    std::string m_text;
    std::vector<Run> m_runs;
};
