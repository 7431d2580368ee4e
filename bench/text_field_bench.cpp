#include "platform/animation/LayerRenderer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UITextField.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

enum class Text { Plain, Emoji, Bidi };

// 10,000 user-perceived characters: plain letters; letters, flags, combining and joined
// sequences and emoji in turn; or those with right-to-left letters between them, which makes
// the layout reorder thousands of runs (Pango's reordering grows with the square of their
// number).
std::string tenThousandCharacters(Text kind) {
    if (kind == Text::Plain) return std::string(10000, 'm');
    const std::string rightToLeft = "\xD7\xA9\xD6\xB8\xD7\x81", arabic = "\xD8\xB3";
    const std::string pieces[] = {"a",
                                  "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                                  "e\xCC\x81",
                                  "\xF0\x9F\x98\x80",
                                  "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
                                  kind == Text::Bidi ? rightToLeft : "b",
                                  kind == Text::Bidi ? arabic : "c"};
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += pieces[i % 7];
    return text;
}

std::shared_ptr<UITextField> editedField() {
    auto field = UIView::create<UITextField>({0, 0, 300, 44});
    field->becomeFirstResponder();
    return field;
}

// A paste into a field being edited, up to the next frame: the edit, the layout that keeps the
// caret in sight, and the field drawn at 3×.
void pasteTenThousandCharacters(benchmark::State& state, Text kind) {
    UIPasteboard::generalPasteboard().setString(tenThousandCharacters(kind));
    auto field = editedField();
    for (auto _ : state) {
        field->setText("");
        field->paste();
        field->layoutIfNeeded();
        benchmark::DoNotOptimize(platform::LayerRenderer::renderToBitmap(field->layer(), 3, 0));
    }
    field->resignFirstResponder();
}
BENCHMARK_CAPTURE(pasteTenThousandCharacters, plain, Text::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pasteTenThousandCharacters, emoji, Text::Emoji)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pasteTenThousandCharacters, bidi, Text::Bidi)->Unit(benchmark::kMillisecond);

// One key typed at the end of a field that already holds the 10,000 characters, up to the
// next frame.
void typeAfterTenThousandCharacters(benchmark::State& state, Text kind) {
    auto field = editedField();
    field->setText(tenThousandCharacters(kind));
    for (auto _ : state) {
        field->insertText("x");
        field->layoutIfNeeded();
        benchmark::DoNotOptimize(platform::LayerRenderer::renderToBitmap(field->layer(), 3, 0));
        state.PauseTiming();
        field->deleteBackward();
        state.ResumeTiming();
    }
    field->resignFirstResponder();
}
BENCHMARK_CAPTURE(typeAfterTenThousandCharacters, plain, Text::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeAfterTenThousandCharacters, emoji, Text::Emoji)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeAfterTenThousandCharacters, bidi, Text::Bidi)->Unit(benchmark::kMillisecond);

} // namespace
