// Amount texts: the input is read as an amount text, and the number it stands for (or, when it
// stands for none, the input's first eight bytes as a double) goes through every amount helper.
// Each checks what its callers rely on; any other fault is left to the address and
// undefined-behaviour checkers.

#include "amount/amount_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "amount_text: %s: %s\n", what, detail.c_str());
    std::abort();
}

std::string show(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Written texts read back as what was written, to the three fraction digits shown: the error is
// the rounding to thousandths plus the reading's own rounding to a double.
void checkGrouped(double value) {
    if (!std::isfinite(value) || std::fabs(value) > largestAmount) return;
    std::string text = groupedText(value);
    auto read = readAmountText(text);
    if (!read) fail("groupedText wrote an unreadable text", show(value) + " -> " + text);
    double ulp = std::nextafter(std::fabs(value) + 1, INFINITY) - (std::fabs(value) + 1);
    if (std::fabs(*read - value) > 0.0005 + 2 * ulp)
        fail("groupedText does not read back", show(value) + " -> " + text + " -> " + show(*read));

    double cents = roundedToCents(value);
    if (!std::isfinite(cents) || std::fabs(cents - value) > 0.005 + 2 * ulp)
        fail("roundedToCents moved the value", show(value) + " -> " + show(cents));

    auto whole = saturatingWholeDollars(value);
    if (static_cast<double>(whole) != std::trunc(value))
        fail("saturatingWholeDollars is not the whole part", show(value));
    if (whole <= std::int64_t{1} << 53) {
        auto wholeRead = readAmountText(groupedText(whole));
        if (!wholeRead || *wholeRead != static_cast<double>(whole))
            fail("groupedText(int64) does not read back", std::to_string(whole));
    }
}

// "1.2K": one decimal of thousands below a million, of millions below a billion, of billions below
// a trillion, else of trillions; counts below 1000 in full. The decimal is cut after rounding to
// hundredths, so it may be short by up to a tenth.
void checkAbbreviated(std::int64_t count) {
    std::string text = abbreviatedAmount(count);
    if (count < 1000) {
        if (text != std::to_string(count)) fail("abbreviatedAmount rewrote a small count", text);
        return;
    }
    char suffix = text.empty() ? '\0' : text.back();
    const std::string units = "KMBT";
    std::size_t unitIndex = units.find(suffix);
    if (suffix == '\0' || unitIndex == std::string::npos) fail("abbreviatedAmount has no K, M, B or T", text);
    std::string number = text.substr(0, text.size() - 1);
    auto shown = readAmountText(number);
    if (!shown || number.find(',') != std::string::npos)
        fail("abbreviatedAmount wrote no plain number", text);
    if (number.find('.') != std::string::npos && number.size() - number.find('.') != 2)
        fail("abbreviatedAmount wrote more than one decimal", text);
    double unit = std::pow(1000.0, static_cast<double>(unitIndex + 1));
    if (suffix != 'T' && *shown >= 1000)
        fail("abbreviatedAmount wrote 1000 of a unit below the largest", text);
    double exact = static_cast<double>(count) / unit;
    if (std::fabs(*shown - exact) > 0.1 + exact * 1e-15)
        fail("abbreviatedAmount is off by more than a decimal", std::to_string(count) + " -> " + text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto read = readAmountText(text);
    if (read && !std::isfinite(*read)) fail("readAmountText gave a non-finite value", std::string(text));
    double fromText = amountFromText(text);
    if (!std::isfinite(fromText) || fromText != read.value_or(0))
        fail("amountFromText disagrees with readAmountText", std::string(text));
    int after = digitsAfterPoint(text);
    if (after < 0 || static_cast<std::size_t>(after) > size) fail("digitsAfterPoint out of range", "");

    double value = 0;
    if (read) {
        value = *read;
    } else if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
    }
    checkGrouped(value);
    checkGrouped(-value);
    int places = decimalPlaces(value);
    if (places < 0 || places > 1100) fail("decimalPlaces out of range", show(value));
    (void)roundedToCents(value);
    (void)staysWithinLargestAmount(value, fromText);
    std::int64_t whole = saturatingWholeDollars(value);
    if (std::isnan(value) ? whole != 0 : (value >= 0) != (whole >= 0) && whole != 0)
        fail("saturatingWholeDollars changed the sign", show(value));
    checkAbbreviated(whole);
    checkAbbreviated(whole / 7);
    return 0;
}
