/*
 * Times amount formatting and single keypad presses. Two benchmarks format the same number, one
 * through groupedText and one through ICU directly, so the gap between them is the cost of the
 * wrapper. The others give applyKey a fixed text for an accepted digit, a delete and a refusal.
 */
#include "amount/AmountKeypad.h"
#include "amount/amount_text.h"

#include <array>
#include <benchmark/benchmark.h>
#include <unicode/unum.h>

namespace {

void groupedTextOfADouble(benchmark::State& state) {
    // The process's first call also builds the shared formatter; later calls reuse it.
    for (auto _ : state)
        benchmark::DoNotOptimize(groupedText(1234567.89));
}
BENCHMARK(groupedTextOfADouble);

// The floor for groupedText: one ICU call on a formatter opened and configured beforehand,
// writing into a buffer, without the conversion to UTF-8 or a string to return.
void bareIcuFormatDouble(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, nullptr, nullptr, &status);
    unum_applyPattern(format, false, u"#,##0.###", -1, nullptr, &status);
    unum_setSymbol(format, UNUM_GROUPING_SEPARATOR_SYMBOL, u",", 1, &status);
    unum_setSymbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL, u".", 1, &status);
    // ICU calls do nothing once status holds a failure, so one check covers all four.
    if (U_FAILURE(status)) {
        state.SkipWithError("cannot open an ICU number format");
        unum_close(format);
        return;
    }
    std::array<UChar, 64> buffer{};
    for (auto _ : state) {
        // Reset each time, because a failure left in status would turn later calls into no-ops.
        status = U_ZERO_ERROR;
        int32_t length =
            unum_formatDouble(format, 1234567.89, buffer.data(), buffer.size(), nullptr, &status);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(buffer.data());
    }
    unum_close(format);
}
BENCHMARK(bareIcuFormatDouble);

void keypadDigitOnATypicalAmount(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(AmountKeypad::applyKey("$1,234.5", 6));
}
BENCHMARK(keypadDigitOnATypicalAmount);

void keypadDeleteOnATypicalAmount(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(AmountKeypad::applyKey("$1,234.56", AmountKeypad::deleteKey));
}
BENCHMARK(keypadDeleteOnATypicalAmount);

// The added 9 makes 9999999999999999 thousandths against a limit of 9999999999999990, so no new
// text is written.
void keypadDigitRefusedAtTheLargestAmount(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(AmountKeypad::applyKey("$9,999,999,999,999.99", 9));
}
BENCHMARK(keypadDigitRefusedAtTheLargestAmount);

} // namespace
