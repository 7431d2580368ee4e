#pragma once

// How resource files spell property values: PropertyParser<T>::parse turns an attribute's text
// into the setter's parameter type, or into an error message that the loader reports with the
// file and line.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/ClassRegistry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// The largest size of any number in a resource file unless its property says otherwise: far
// beyond any length on the 390 × 844 canvas, and small enough that lengths added and scaled stay
// exact. Infinities and NaNs are outside every range.
inline constexpr double kLargestResourceNumber = 100000;
inline constexpr ValueRange kAnyNumber{-kLargestResourceNumber, kLargestResourceNumber};
inline constexpr ValueRange kAnySize{0, kLargestResourceNumber};
// Text larger than the screen is a slip, and far larger text fails in the font rasteriser at a
// high window scale.
inline constexpr double kLargestFontSize = 1000;
// Tags fit an int, whatever type holds them in code.
inline constexpr ValueRange kTagRange{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};

namespace property_text {

inline std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

inline std::string numberText(double value) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

inline std::string describe(const ValueRange& range) {
    return "from " + numberText(range.minimum) + " to " + numberText(range.maximum);
}

template <typename T> Parsed<T> failure(std::string_view expected, std::string_view text) {
    return {std::nullopt, badValueMessage(expected, text)};
}

template <typename T> Parsed<T> success(T value) {
    return {std::optional<T>(std::move(value)), {}};
}

// One number of type T (whole numbers for integral types) within range.
template <typename T> Parsed<T> number(std::string_view text, const ValueRange& range) {
    std::string_view digits = trimmed(text);
    using Read = std::conditional_t<std::is_floating_point_v<T>, double,
                                    std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>>;
    const std::string kind = std::is_integral_v<T> ? "a whole number" : "a number";
    Read value{};
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    bool whole = !digits.empty() && end == digits.data() + digits.size();
    if (!whole || (error != std::errc() && error != std::errc::result_out_of_range))
        return failure<T>(kind, text);
    // NaN fails both comparisons.
    auto inRange = [&](double v) { return v >= range.minimum && v <= range.maximum; };
    if (error == std::errc::result_out_of_range || !inRange(static_cast<double>(value)))
        return failure<T>(kind + " " + describe(range), text);
    return success(static_cast<T>(value));
}

// Numbers separated by blanks or commas, one for each range and within it; expected says what
// the text should have been.
template <size_t N>
Parsed<std::array<double, N>> numbers(std::string_view text, const std::array<ValueRange, N>& ranges,
                                      const std::string& expected) {
    std::array<double, N> values{};
    size_t count = 0, i = 0;
    while (i < text.size()) {
        size_t start = text.find_first_not_of(" \t\r\n,", i);
        if (start == std::string_view::npos) break;
        size_t end = text.find_first_of(" \t\r\n,", start);
        if (end == std::string_view::npos) end = text.size();
        if (count == N) return failure<std::array<double, N>>(expected, text);
        auto value = number<double>(text.substr(start, end - start), ranges[count]);
        if (!value.value) return failure<std::array<double, N>>(expected, text);
        values[count++] = *value.value;
        i = end;
    }
    if (count != N) return failure<std::array<double, N>>(expected, text);
    return success(values);
}

} // namespace property_text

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
    static Parsed<T> parse(std::string_view text, const ValueRange& range = kAnyNumber) {
        return property_text::number<T>(text, range);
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
        auto v =
            property_text::numbers<4>(text, {kAnyNumber, kAnyNumber, kAnySize, kAnySize},
                                      "4 numbers (x y width height) " + property_text::describe(kAnyNumber) +
                                          ", the width and height not negative");
        if (!v.value) return {std::nullopt, v.error};
        auto& [x, y, width, height] = *v.value;
        return property_text::success(CGRect(x, y, width, height));
    }
};

template <> struct PropertyParser<CGSize> {
    static Parsed<CGSize> parse(std::string_view text) {
        // Sizes also give offsets (a shadow's), which may be negative.
        auto v = property_text::numbers<2>(text, {kAnyNumber, kAnyNumber},
                                           "2 numbers (width height) " + property_text::describe(kAnyNumber));
        if (!v.value) return {std::nullopt, v.error};
        return property_text::success(CGSize{(*v.value)[0], (*v.value)[1]});
    }
};

template <> struct PropertyParser<CGPoint> {
    static Parsed<CGPoint> parse(std::string_view text) {
        auto v = property_text::numbers<2>(text, {kAnyNumber, kAnyNumber},
                                           "2 numbers (x y) " + property_text::describe(kAnyNumber));
        if (!v.value) return {std::nullopt, v.error};
        return property_text::success(CGPoint{(*v.value)[0], (*v.value)[1]});
    }
};

template <> struct PropertyParser<UIEdgeInsets> {
    static Parsed<UIEdgeInsets> parse(std::string_view text) {
        auto v = property_text::numbers<4>(text, {kAnyNumber, kAnyNumber, kAnyNumber, kAnyNumber},
                                           "4 numbers (top left bottom right) " +
                                               property_text::describe(kAnyNumber));
        if (!v.value) return {std::nullopt, v.error};
        auto& [top, left, bottom, right] = *v.value;
        return property_text::success(UIEdgeInsets{top, left, bottom, right});
    }
};

// A missing image is no error: the place stays empty, as on the phone, and loading it warns once.
template <> struct PropertyParser<std::shared_ptr<UIImage>> {
    static Parsed<std::shared_ptr<UIImage>> parse(std::string_view text) {
        return property_text::success(UIImage::imageNamed(property_text::trimmed(text)));
    }
};

template <> struct PropertyParser<UIFont> {
    static Parsed<UIFont> parse(std::string_view text) {
        auto font = UIFont::parse(property_text::trimmed(text));
        if (font && font->pointSize() <= kLargestFontSize) return property_text::success(*font);
        return property_text::failure<UIFont>("a font (a text style such as body, or a size up to " +
                                                  property_text::numberText(kLargestFontSize) +
                                                  ", alone or with a weight)",
                                              text);
    }
};

}
