/*
 * Turns colour names and hex strings into colours and writes colours back as hex, with eight bits
 * for each channel in between.
 */
#include "UIColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Names are matched first and exactly, including case, so "Red" gives nothing.
std::optional<UIColor> UIColor::parse(std::string_view text) {
    static const std::array<std::pair<std::string_view, UIColor>, 10> named = {{
        {"black", blackColor()},
        {"white", whiteColor()},
        {"clear", clearColor()},
        {"red", redColor()},
        {"green", greenColor()},
        {"blue", blueColor()},
        {"orange", orangeColor()},
        {"lightGray", lightGrayColor()},
        {"gray", grayColor()},
        {"darkGray", darkGrayColor()},
    }};
    for (auto& [name, colour] : named)
        if (text == name) return colour;
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the six-digit form is opaque: "#FF8000" gives 255, 128, 0, 255.
    std::array<int, 4> bytes = {0, 0, 0, 255};
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[k] = hi * 16 + lo;
    }
    return UIColor(bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0, bytes[3] / 255.0);
}

std::string UIColor::hexString() const {
    // Clamping keeps each channel to two digits, so nine characters and the terminator fill the
    // buffer exactly. 0.5 rounds to 128, written "80".
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buffer[10];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue),
                  byte(alpha));
    return buffer;
}
