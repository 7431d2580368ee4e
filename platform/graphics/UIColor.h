#pragma once

// Colours as red, green, blue and alpha in 0…1. A value type: an absent colour is
// std::optional<UIColor>{}.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class UIColor {
public:
    constexpr UIColor() = default;
    constexpr UIColor(double r, double g, double b, double a = 1.0) : red(r), green(g), blue(b), alpha(a) {}

    static constexpr UIColor white(double w, double a = 1.0) { return {w, w, w, a}; }
    static constexpr UIColor blackColor() { return {0, 0, 0, 1}; }
    static constexpr UIColor whiteColor() { return {1, 1, 1, 1}; }
    static constexpr UIColor clearColor() { return {0, 0, 0, 0}; }
    static constexpr UIColor redColor() { return {1, 0, 0, 1}; }
    static constexpr UIColor greenColor() { return {0, 1, 0, 1}; }
    static constexpr UIColor blueColor() { return {0, 0, 1, 1}; }
    static constexpr UIColor orangeColor() { return {1, 0.5, 0, 1}; }
    static constexpr UIColor lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static constexpr UIColor grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static constexpr UIColor darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static constexpr UIColor systemBlueColor() { return {0, 122 / 255.0, 1, 1}; }

    UIColor withAlpha(double a) const { return {red, green, blue, a}; }

    // "#RRGGBB", "#RRGGBBAA" or a named colour ("black", "white", "clear", "red", "green", "blue",
    // "orange", "lightGray", "gray", "darkGray"); nothing for anything else.
    static std::optional<UIColor> parse(std::string_view text);
    std::string hexString() const; // "#RRGGBBAA"

    friend bool operator==(const UIColor&, const UIColor&) = default;

    double red = 0, green = 0, blue = 0, alpha = 0;
};
