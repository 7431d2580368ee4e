// Compares every picture in a folder of references with the picture of the same name in another
// folder: the same size, each channel of each pixel within the pixel tolerance of screenshot
// checks (image_diff.h), except at most kFewPixels pixels within kEdgeLevels (the edge pixels of
// glyphs, which round differently when kept pixels are composited instead of drawn in place).
// Prints, per picture, the largest difference and where pixels differ; exits 1 when any picture
// is missing or differs more.
//
//   compare_pictures REFERENCE_DIR ACTUAL_DIR
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/image_diff.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr long kFewPixels = 64;
constexpr int kEdgeLevels = 48;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: compare_pictures REFERENCE_DIR ACTUAL_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const int tolerance = platform::kPixelChannelTolerance;
    const long few = kFewPixels;
    const int edge = kEdgeLevels;
    std::vector<fs::path> references;
    for (const auto& entry : fs::directory_iterator(argv[1]))
        if (entry.path().extension() == ".png") references.push_back(entry.path());
    std::sort(references.begin(), references.end());
    int failures = 0;
    for (const auto& reference : references) {
        fs::path actual = fs::path(argv[2]) / reference.filename();
        auto expected = platform::Bitmap::readPNG(reference.string(), 1);
        auto drawn = platform::Bitmap::readPNG(actual.string(), 1);
        std::string name = reference.filename().string();
        if (!expected || !drawn || expected->width() != drawn->width() ||
            expected->height() != drawn->height() || expected->format() != drawn->format()) {
            std::printf("%s: missing or of another size\n", name.c_str());
            ++failures;
            continue;
        }
        int worst = 0;
        long differing = 0, beyond = 0;
        int left = expected->width(), top = expected->height(), right = -1, bottom = -1;
        for (int y = 0; y < expected->height(); ++y)
            for (int x = 0; x < expected->width(); ++x) {
                const auto* a = expected->data() + y * expected->stride() + x * 4;
                const auto* b = drawn->data() + y * drawn->stride() + x * 4;
                int most = 0;
                int channels = expected->format() == platform::PixelFormat::RGB24 ? 3 : 4;
                for (int c = 0; c < channels; ++c)
                    most = std::max(most, std::abs(int(a[c]) - int(b[c])));
                worst = std::max(worst, most);
                if (most == 0) continue;
                ++differing;
                beyond += most > tolerance;
                left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
                bottom = std::max(bottom, y);
            }
        bool ok = worst <= edge && beyond <= few;
        failures += !ok;
        std::printf("%s: %s, largest difference %d, %ld pixels differ", name.c_str(),
                    ok ? "same" : "DIFFERENT", worst, differing);
        if (differing > 0) std::printf(" within x %d…%d, y %d…%d", left, right, top, bottom);
        std::printf("\n");
    }
    std::printf("%zu pictures compared, %d different\n", references.size(), failures);
    return failures == 0 && !references.empty() ? 0 : 1;
}
