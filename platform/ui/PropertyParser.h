#pragma once

// How resource files spell property values: PropertyParser<T>::parse turns an attribute's text
// into the setter's parameter type, or into an error message that the loader reports with the
// file and line.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/ClassRegistry.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

namespace property_text {

inline std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

template <typename T> std::optional<T> number(std::string_view text) {
    text = trimmed(text);
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Numbers separated by blanks or commas; nothing if there are not exactly count of them.
inline std::optional<std::vector<double>> numbers(std::string_view text, size_t count) {
    std::vector<double> values;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = text.find_first_not_of(" \t\r\n,", i);
        if (start == std::string_view::npos) break;
        size_t end = text.find_first_of(" \t\r\n,", start);
        if (end == std::string_view::npos) end = text.size();
        auto value = number<double>(text.substr(start, end - start));
        if (!value) return std::nullopt;
        values.push_back(*value);
        i = end;
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

template <typename T> Parsed<T> failure(std::string expected, std::string_view text) {
    return {std::nullopt, "expected " + std::move(expected) + ", got '" + std::string(text) + "'"};
}

template <typename T> Parsed<T> success(T value) {
    return {std::optional<T>(std::move(value)), {}};
}

}

template <> struct PropertyParser<std::string> {
    static Parsed<std::string> parse(std::string_view text) {
        return property_text::success(std::string(text));
    }
};

// A text written in a file is always present; only code sets an absent one.
template <> struct PropertyParser<std::optional<std::string>> {
    static Parsed<std::optional<std::string>> parse(std::string_view text) {
        return property_text::success(std::optional<std::string>(std::string(text)));
    }
};

template <typename T>
requires std::is_arithmetic_v<T> &&(!std::is_same_v<T, bool>)struct PropertyParser<T> {
    static Parsed<T> parse(std::string_view text) {
        using Read = std::conditional_t<std::is_floating_point_v<T>, double, T>;
        auto value = property_text::number<Read>(text);
        if (!value)
            return property_text::failure<T>(std::is_integral_v<T> ? "a whole number" : "a number", text);
        return property_text::success(static_cast<T>(*value));
    }
};

template <> struct PropertyParser<bool> {
    static Parsed<bool> parse(std::string_view text) {
        std::string_view word = property_text::trimmed(text);
        if (word == "true" || word == "YES") return property_text::success(true);
        if (word == "false" || word == "NO") return property_text::success(false);
        return property_text::failure<bool>("true, false, YES or NO", text);
    }
};

template <> struct PropertyParser<UIColor> {
    static Parsed<UIColor> parse(std::string_view text) {
        if (auto colour = UIColor::parse(property_text::trimmed(text)))
            return property_text::success(*colour);
        return property_text::failure<UIColor>("a colour (#RRGGBB, #RRGGBBAA or a colour name)", text);
    }
};

template <> struct PropertyParser<std::optional<UIColor>> {
    static Parsed<std::optional<UIColor>> parse(std::string_view text) {
        std::string_view word = property_text::trimmed(text);
        if (word == "none" || word == "nil") return property_text::success(std::optional<UIColor>());
        if (auto colour = UIColor::parse(word))
            return property_text::success(std::optional<UIColor>(*colour));
        return property_text::failure<std::optional<UIColor>>(
            "a colour (#RRGGBB, #RRGGBBAA, a colour name, or none)", text);
    }
};

template <> struct PropertyParser<CGRect> {
    static Parsed<CGRect> parse(std::string_view text) {
        auto v = property_text::numbers(text, 4);
        if (!v) return property_text::failure<CGRect>("4 numbers (x y width height)", text);
        return property_text::success(CGRect((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
    }
};

template <> struct PropertyParser<CGSize> {
    static Parsed<CGSize> parse(std::string_view text) {
        auto v = property_text::numbers(text, 2);
        if (!v) return property_text::failure<CGSize>("2 numbers (width height)", text);
        return property_text::success(CGSize{(*v)[0], (*v)[1]});
    }
};

template <> struct PropertyParser<CGPoint> {
    static Parsed<CGPoint> parse(std::string_view text) {
        auto v = property_text::numbers(text, 2);
        if (!v) return property_text::failure<CGPoint>("2 numbers (x y)", text);
        return property_text::success(CGPoint{(*v)[0], (*v)[1]});
    }
};

template <> struct PropertyParser<UIEdgeInsets> {
    static Parsed<UIEdgeInsets> parse(std::string_view text) {
        auto v = property_text::numbers(text, 4);
        if (!v) return property_text::failure<UIEdgeInsets>("4 numbers (top left bottom right)", text);
        return property_text::success(UIEdgeInsets{(*v)[0], (*v)[1], (*v)[2], (*v)[3]});
    }
};

// A missing image is no error: the place stays empty, as on the phone.
template <> struct PropertyParser<std::shared_ptr<UIImage>> {
    static Parsed<std::shared_ptr<UIImage>> parse(std::string_view text) {
        return property_text::success(UIImage::imageNamed(property_text::trimmed(text)));
    }
};

template <> struct PropertyParser<UIFont> {
    static Parsed<UIFont> parse(std::string_view text) {
        if (auto font = UIFont::parse(property_text::trimmed(text))) return property_text::success(*font);
        return property_text::failure<UIFont>(
            "a font (a text style such as body, a size, or a size and a weight)", text);
    }
};

}
