#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageAssets.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphicsImageRenderer.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/arc_cut.h"
#include "platform/graphics/image_context.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

using platform::Bitmap;
using platform::GraphicsContext;
using platform::kCutArcLevels;
using platform::RGBA;

namespace {

constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kClear{0, 0, 0, 0};

class DrawingTest : public testing::Test {
protected:
    void SetUp() override { platform::ImageAssets::setDirectory(ORVALO_TEST_ASSETS); }
};

TEST_F(DrawingTest, ContextDrawsInPointsAtTheBitmapScale) {
    Bitmap bitmap(40, 40, 2);
    EXPECT_EQ(bitmap.pointSize(), (CGSize{20, 20}));
    {
        GraphicsContext context(bitmap);
        context.fillRect({5, 5, 10, 5}, UIColor::redColor());
    }
    struct Case {
        int x, y;
        RGBA pixel;
    };
    for (Case c : {Case{10, 10, kRed}, Case{29, 19, kRed}, Case{9, 10, kClear}, Case{30, 10, kClear},
                   Case{10, 20, kClear}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(bitmap.pixelBytes(c.x, c.y), c.pixel);
    }
}

TEST_F(DrawingTest, PixelsReadBackWithStraightAlpha) {
    Bitmap bitmap(2, 1);
    GraphicsContext(bitmap).fillRect({0, 0, 1, 1}, UIColor(1, 0, 0, 0.5));
    RGBA p = bitmap.pixelBytes(0, 0);
    EXPECT_EQ(p.r, 255);
    EXPECT_NEAR(p.a, 128, 1);
    EXPECT_EQ(bitmap.pixelBytes(5, 5), kClear);
}

TEST_F(DrawingTest, StrokeOfARangeCoversOnlyThatPartOfThePath) {
    Bitmap bitmap(100, 100);
    CGPath circle = CGPath::arc({50, 50}, 40, 0, 2 * kPi, true);
    GraphicsContext(bitmap).strokePath(circle, UIColor::greenColor(), {4, CGLineCap::Butt}, 0.125, 0.5);
    auto at = [&](double angle) {
        return bitmap.pixelBytes(static_cast<int>(50 + 40 * std::cos(angle)),
                                 static_cast<int>(50 + 40 * std::sin(angle)));
    };
    // 0.125…0.5 of a clockwise turn from the right: from below-right round to the left.
    for (double inside : {0.3 * kPi, 0.5 * kPi, 0.9 * kPi})
        EXPECT_EQ(at(inside), kGreen) << inside;
    for (double outside : {0.1 * kPi, 1.1 * kPi, 1.5 * kPi})
        EXPECT_EQ(at(outside), kClear) << outside;
}

// An arc stroked within a small clip is stroked only where its pen can reach the clip; inside
// the clip the pixels must be those of the whole arc, whatever the caps and wherever the clip
// lies: across the ring the pen sweeps, on an end, at a corner of the ring, or inside the circle
// where nothing is drawn. Cairo flattens a shorter arc a little apart from the whole one, which
// moves a few antialiased edge pixels by some levels (kCutArcLevels).
TEST_F(DrawingTest, AnArcStrokedInASmallClipGivesThePixelsOfTheWholeArc) {
    constexpr double kScale = 3;
    const CGPath circle = CGPath::arc({50, 50}, 37.5, 0, 2 * kPi, true);
    struct Clip {
        const char* name;
        CGRect rect;
    };
    // The stroke runs clockwise from 76° (below the centre) to 238° (above left).
    const Clip clips[] = {
        {"across the ring", {6, 43, 14, 14}},         {"on the end it starts at", {52, 79, 14, 14}},
        {"on the end it stops at", {23, 11, 14, 14}}, {"over the pen's outer edge only", {16, 78, 6, 6}},
        {"inside the circle", {40, 40, 12, 12}},      {"where the arc does not pass", {80, 43, 14, 14}},
    };
    for (CGLineCap cap : {CGLineCap::Butt, CGLineCap::Round, CGLineCap::Square})
        for (const Clip& clip : clips) {
            SCOPED_TRACE(testing::Message() << clip.name << ", cap " << static_cast<int>(cap));
            Bitmap whole(300, 300, kScale), part(300, 300, kScale);
            for (Bitmap* bitmap : {&whole, &part}) {
                GraphicsContext context(*bitmap);
                context.fillRect({0, 0, 100, 100}, UIColor::blackColor());
                if (bitmap == &part) context.clipToRect(clip.rect);
                // Turned, as a spinner's layer is.
                context.translate(50, 50);
                context.rotate(0.7);
                context.translate(-50, -50);
                context.strokePath(circle, UIColor(0.05, 0.71, 0.28, 1), {5, cap}, 0.1, 0.55);
            }
            int beyond = 0;
            for (int y = static_cast<int>(clip.rect.minY() * kScale); y < clip.rect.maxY() * kScale; ++y)
                for (int x = static_cast<int>(clip.rect.minX() * kScale); x < clip.rect.maxX() * kScale;
                     ++x) {
                    RGBA a = whole.pixelBytes(x, y), b = part.pixelBytes(x, y);
                    beyond += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) >
                              kCutArcLevels;
                }
            EXPECT_EQ(beyond, 0);
        }
}

// Rounded rectangles on whole pixels are filled as boxes plus kept corner masks; the pixels must
// be those of the rounded path filled whole, over what lies beneath and inside any clip.
TEST_F(DrawingTest, RoundedRectanglesGiveThePixelsOfTheirPath) {
    struct Case {
        const char* name;
        double scale;
        CGRect rect;
        CGFloat radius;
        UIColor colour;
        std::optional<CGRect> clip;
    };
    const UIColor grey(0.2, 0.2, 0.2, 1);
    const Case cases[] = {
        {"round avatar at 3x", 3, {4, 4, 44, 44}, 22, UIColor(0.1, 0.6, 0.3, 1), std::nullopt},
        {"field at 3x", 3, {2, 6, 60, 30}, 10, grey, std::nullopt},
        {"half-pixel radius at 1x", 1, {3, 3, 50, 40}, 12.5, UIColor::greenColor(), std::nullopt},
        {"translucent at 2x", 2, {5, 5, 40, 20}, 6, UIColor(1, 0, 0, 0.5), std::nullopt},
        {"off the pixel grid", 1, {3.3, 2.6, 40, 30}, 8, UIColor::redColor(), std::nullopt},
        {"radius larger than half", 3, {2, 2, 30, 12}, 40, grey, std::nullopt},
        {"upright pill at 2x", 2, {4, 4, 12, 40}, 6, UIColor(0.9, 0.8, 0.1, 1), std::nullopt},
        {"round avatar clipped through its middle", 3, {4, 4, 44, 44}, 22, grey, CGRect(0, 0, 30, 50)},
        {"clipped on whole pixels through a corner",
         3,
         {4, 4, 50, 30},
         9,
         UIColor(0.9, 0.8, 0.1, 1),
         CGRect(0, 0, 9, 20)},
        {"clipped between pixels through a corner",
         3,
         {4, 4, 50, 30},
         9,
         UIColor(0.9, 0.8, 0.1, 1),
         CGRect(0, 0, 9, 31.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap pieces(static_cast<int>(64 * c.scale), static_cast<int>(50 * c.scale), c.scale);
        Bitmap path(pieces.width(), pieces.height(), c.scale);
        for (Bitmap* bitmap : {&pieces, &path}) {
            GraphicsContext context(*bitmap);
            context.fillRect({0, 0, 64, 50}, UIColor(0.3, 0.4, 0.9, 1));
            if (c.clip) context.clipToRect(*c.clip);
            if (bitmap == &pieces)
                context.fillRoundedRect(c.rect, c.radius, c.colour);
            else
                context.fillPath(CGPath::roundedRect(c.rect, c.radius), c.colour);
        }
        int most = 0;
        for (int y = 0; y < pieces.height(); ++y)
            for (int x = 0; x < pieces.width(); ++x) {
                RGBA a = pieces.pixelBytes(x, y), b = path.pixelBytes(x, y);
                most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                                 std::abs(a.a - b.a)});
            }
        // Compositing through a mask rounds edge pixels at most a level apart from spans.
        EXPECT_LE(most, 1);
    }
}

TEST_F(DrawingTest, OnePixelImageContextMakesAColourImage) {
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    UIGraphicsBeginImageContextWithOptions({1, 1}, false, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    ASSERT_NE(context, nullptr);
    CGContextSetFillColorWithColor(context, UIColor::redColor());
    CGContextFillRect(context, {0, 0, 1, 1});
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{1, 1}));
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->bitmap()->pixelBytes(0, 0), kRed);

    // Stretched over a button, the pixel covers it edge to edge.
    Bitmap button(60, 30);
    GraphicsContext(button).drawImage(*image, {0, 0, 60, 30});
    for (auto [x, y] : {std::pair{0, 0}, {59, 29}, {30, 15}, {0, 29}})
        EXPECT_EQ(button.pixelBytes(x, y), kRed);
}

TEST_F(DrawingTest, ImageContextsNestAndDefaultToTheScreenScale) {
    UIGraphicsBeginImageContextWithOptions({10, 4}, true, 0);
    CGContextRef outer = UIGraphicsGetCurrentContext();
    UIGraphicsBeginImageContextWithOptions({1, 1}, false, 1);
    EXPECT_NE(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap()->width(), 10 * platform::screenScale());
    EXPECT_EQ(image->bitmap()->pixelBytes(0, 0), (RGBA{0, 0, 0, 255})); // opaque starts black
}

TEST_F(DrawingTest, RendererImageRemembersTheTextsDrawnIntoIt) {
    platform::TextLayout amount;
    amount.setText("$25");
    platform::TextLayout caption;
    caption.setText("Home");
    UIGraphicsImageRenderer renderer(CGSize{40, 30}, 2);
    auto icon = renderer.image([&](GraphicsContext& context) {
        EXPECT_EQ(UIGraphicsGetCurrentContext(), &context);
        context.drawText(amount, {0, 0, 40, 15});
        context.drawText(caption, {0, 15, 40, 15});
    });
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->drawnTexts(), (std::vector<std::string>{"$25", "Home"}));
    EXPECT_EQ(icon->size(), (CGSize{40, 30}));
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->bitmap()->width(), 80);
    EXPECT_TRUE(icon->assetName().empty());

    // Drawing the image into another hands its texts on.
    auto bar = UIGraphicsImageRenderer(CGSize{100, 40}, 1).image([&](GraphicsContext& context) {
        context.drawImage(*icon, {10, 5, 40, 30});
    });
    EXPECT_EQ(bar->drawnTexts(), icon->drawnTexts());
}

TEST_F(DrawingTest, NamedImagesLoadOnceAndMissingNamesYieldNothing) {
    EXPECT_EQ(UIImage::imageNamed("no such image"), nullptr);
    EXPECT_EQ(UIImage::imageNamed(""), nullptr);
    auto image = UIImage::imageNamed("red_square");
    ASSERT_TRUE(image);
    EXPECT_EQ(image, UIImage::imageNamed("red_square"));
    EXPECT_EQ(image->assetName(), "red_square");
    EXPECT_EQ(image->size(), (CGSize{10, 10}));
    EXPECT_TRUE(image->isVector());

    auto original = image->imageWithRenderingMode(UIImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(original->renderingMode(), UIImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(image->renderingMode(), UIImageRenderingMode::Automatic);
    EXPECT_EQ(original->assetName(), "red_square");
    EXPECT_EQ(original->size(), image->size());
}

TEST_F(DrawingTest, TintedImagesTakeTheTintWhateverTheirOwnColour) {
    auto dot = UIImage::imageNamed("blue_dot")->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate);
    struct Case {
        std::optional<UIColor> tint;
        RGBA centre;
    };
    for (Case c : {Case{UIColor::greenColor(), kGreen}, Case{UIColor::redColor(), kRed},
                   Case{std::nullopt, RGBA{0, 0, 255, 255}}}) {
        Bitmap bitmap(60, 60, 3); // the 20-point image drawn at three pixels per point
        GraphicsContext(bitmap).drawImage(*dot, {0, 0, 20, 20}, c.tint);
        EXPECT_EQ(bitmap.pixelBytes(30, 30), c.centre);
        EXPECT_EQ(bitmap.pixelBytes(3, 3), kClear);
        // Vector drawing stays sharp at the scale: one pixel inside the edge is solid.
        EXPECT_EQ(bitmap.pixelBytes(30, 30 + 13).a, 255);
    }
}

TEST_F(DrawingTest, BitmapsWriteToPNG) {
    auto path = std::filesystem::temp_directory_path() / "orvalo_graphics_test.png";
    Bitmap bitmap(3, 2);
    GraphicsContext(bitmap).fillRect({1, 0, 1, 2}, UIColor::greenColor());
    std::string error;
    ASSERT_TRUE(bitmap.writePNG(path.string(), &error)) << error;

    cairo_surface_t* read = cairo_image_surface_create_from_png(path.string().c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 3);
    auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(read));
    EXPECT_EQ(row[0], 0u);
    EXPECT_EQ(row[1], 0xFF00FF00u);
    cairo_surface_destroy(read);
    std::filesystem::remove(path);

    EXPECT_FALSE(bitmap.writePNG("/nonexistent-folder/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

TEST_F(DrawingTest, VectorImagesWritePNGAtTheAskedScale) {
    auto path = std::filesystem::temp_directory_path() / "orvalo_graphics_vector.png";
    ASSERT_TRUE(UIImage::imageNamed("red_square")->writePNG(path.string(), 2));
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.string().c_str());
    EXPECT_EQ(cairo_image_surface_get_width(read), 20);
    cairo_surface_destroy(read);
    std::filesystem::remove(path);
}

// Icons are rasterised once, when the program is built, at the sizes it draws them: a raster
// written then stands in for the vector at that size and place, and the vector is read only
// for another.
TEST_F(DrawingTest, RastersMadeAtBuildTimeStandInForTheVector) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / "orvalo_rasters_test";
    fs::remove_all(folder);
    fs::create_directories(folder / "images");
    fs::copy_file(fs::path(ORVALO_TEST_ASSETS) / "red_square.svg", folder / "images" / "square.svg");
    platform::ImageAssets::setDirectory((folder / "images").string());

    // As the build runs the app: the red square drawn at 2× is written out with its size.
    platform::ImageAssets::setRasterOutput((folder / "built").string());
    fs::create_directories(folder / "built");
    Bitmap drawn(20, 20, 2);
    GraphicsContext(drawn).drawImage(*UIImage::imageNamed("square"), {0, 0, 10, 10});
    platform::ImageAssets::setRasterOutput("");
    std::string raster =
        platform::ImageAssets::rasterFile((folder / "built").string(), "square", 20, 20, 0, 0);
    ASSERT_TRUE(fs::exists(raster));
    ASSERT_TRUE(fs::exists(platform::ImageAssets::sizeFile((folder / "built").string(), "square")));

    // A later run finds the build's raster, here painted green so that its use shows, under another
    // name whose vector is the same red square.
    fs::copy_file(folder / "images" / "square.svg", folder / "images" / "other.svg");
    fs::copy_file(platform::ImageAssets::sizeFile((folder / "built").string(), "square"),
                  platform::ImageAssets::sizeFile((folder / "built").string(), "other"));
    Bitmap green(20, 20, 2);
    green.fill(UIColor::greenColor());
    green.writePNG(platform::ImageAssets::rasterFile((folder / "built").string(), "other", 20, 20, 0, 0));
    platform::ImageAssets::setRasterDirectory((folder / "built").string());
    auto other = UIImage::imageNamed("other");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->size(), CGSize(10, 10));
    Bitmap shown(40, 40, 2);
    GraphicsContext(shown).drawImage(*other, {0, 0, 10, 10}, UIColor::redColor());
    GraphicsContext(shown).drawImage(*other, {10, 0, 10, 10});
    GraphicsContext(shown).drawImage(*other, {0, 10, 15, 15});
    EXPECT_EQ(shown.pixelBytes(30, 10), kGreen) << "the built raster, as it is";
    EXPECT_EQ(shown.pixelBytes(10, 10), kRed) << "the built raster's coverage in the tint";
    EXPECT_EQ(shown.pixelBytes(15, 35), kRed) << "another size is drawn from the vector";

    // A file put in the place of the one the build saw is drawn from its own vector.
    {
        std::ifstream red(folder / "images" / "square.svg");
        std::ofstream(folder / "images" / "changed.svg")
            << std::string(std::istreambuf_iterator<char>(red), {}) << "<!-- changed -->\n";
    }
    fs::copy_file(platform::ImageAssets::sizeFile((folder / "built").string(), "other"),
                  platform::ImageAssets::sizeFile((folder / "built").string(), "changed"));
    fs::copy_file(platform::ImageAssets::rasterFile((folder / "built").string(), "other", 20, 20, 0, 0),
                  platform::ImageAssets::rasterFile((folder / "built").string(), "changed", 20, 20, 0, 0));
    auto changed = UIImage::imageNamed("changed");
    ASSERT_TRUE(changed);
    Bitmap redrawn(20, 20, 2);
    GraphicsContext(redrawn).drawImage(*changed, {0, 0, 10, 10});
    EXPECT_EQ(redrawn.pixelBytes(10, 10), kRed) << "not the raster built from another file";
    platform::ImageAssets::setRasterDirectory("");
    fs::remove_all(folder);
}

} // namespace
