#include "platform/graphics/UIImage.h"

#include "platform/foundation/file_text.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageAssets.h"
#include "platform/graphics/SvgDocument.h"
#include "platform/graphics/screen_scale.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

// A vector image rasterised for one size in device pixels, one position within a pixel and one
// tint.
struct VectorRaster {
    double width, height, phaseX, phaseY;
    std::optional<UIColor> tint;
    std::shared_ptr<platform::Bitmap> pixels;
};

struct UIImage::Content {
    // Kept rasters, newest last; an image is shown at few sizes, so a short list will do.
    static constexpr std::size_t kMostRasters = 8;
    mutable std::vector<VectorRaster> rasters;
    std::string assetName;
    std::vector<std::string> drawnTexts;
    std::shared_ptr<platform::Bitmap> bitmap;
    // A vector image: its file, parsed only when it must be rendered.
    std::string svgPath;
    // Whether the build's rasters were made from this very file, and so may stand in for it.
    bool hasBuiltRasters = false;
    mutable std::shared_ptr<platform::SvgDocument> svg;
    CGSize size;
    double scale = 1;

    const platform::SvgDocument* document() const {
        if (!svg) svg = platform::SvgDocument::open(svgPath);
        return svg.get();
    }
};

namespace {

std::shared_ptr<UIImage::Content> vectorContent(const std::string& path, CGSize size) {
    auto content = std::make_shared<UIImage::Content>();
    content->svgPath = path;
    content->size = size;
    return content;
}

// why, when given, receives what is wrong with the file.
std::shared_ptr<UIImage::Content> loadSVG(const std::string& path, std::string* why = nullptr) {
    auto document = platform::SvgDocument::open(path, why);
    if (!document) return nullptr;
    if (!(document->size().width > 0 && document->size().height > 0)) {
        if (why) *why = "the image has no size";
        return nullptr;
    }
    auto content = vectorContent(path, document->size());
    content->svg = std::move(document);
    return content;
}

// A digest of a file's bytes (64-bit FNV-1a), so that rasters made from one file are never
// taken for another's; nothing when it is not a readable file.
std::optional<std::uint64_t> fileDigest(const std::string& path) {
    std::string why;
    auto bytes = platform::readTextFile(path, platform::kLargestResourceFile, why);
    if (!bytes) return std::nullopt;
    std::uint64_t digest = 14695981039346656037ull;
    for (char byte : *bytes)
        digest = (digest ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    return digest;
}

// The size that the build wrote for a named image, if it did so from the same file: the build's
// rasters stand in only for the very file they were made from, never for one put in its place.
std::optional<CGSize> builtSize(std::string_view name, std::optional<std::uint64_t> digest) {
    const std::string& directory = platform::ImageAssets::rasterDirectory();
    if (directory.empty() || !digest) return std::nullopt;
    std::ifstream file(platform::ImageAssets::sizeFile(directory, name));
    CGSize size;
    std::uint64_t builtFrom = 0;
    if (!(file >> size.width >> size.height >> builtFrom) || builtFrom != *digest) return std::nullopt;
    if (!(size.width > 0 && size.height > 0)) return std::nullopt;
    return size;
}

} // namespace

UIImage::UIImage(std::shared_ptr<const Content> content, UIImageRenderingMode mode)
    : m_content(std::move(content)), m_renderingMode(mode) {}

UIImage::~UIImage() = default;

std::shared_ptr<UIImage> UIImage::imageNamed(std::string_view name) {
    // Keyed by path, so pointing the assets elsewhere loads afresh. Misses are kept too, so a
    // missing or broken file is reported once, however often its place is drawn.
    static std::unordered_map<std::string, std::shared_ptr<UIImage>> cache;
    if (name.empty()) return nullptr;
    std::string path = platform::ImageAssets::pathForName(name);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string why;
    std::shared_ptr<Content> content;
    auto digest = fileDigest(path);
    if (auto size = builtSize(name, digest)) {
        content = vectorContent(path, *size);
        content->hasBuiltRasters = true;
    } else
        content = loadSVG(path, &why);
    std::shared_ptr<UIImage> image;
    if (content) {
        content->assetName = name;
        if (const std::string& output = platform::ImageAssets::rasterOutput(); !output.empty() && digest)
            std::ofstream(platform::ImageAssets::sizeFile(output, name))
                << content->size.width << " " << content->size.height << " " << *digest;
        image = std::make_shared<UIImage>(std::move(content));
    } else {
        std::fprintf(stderr, "%s: warning: %s; its place stays empty\n", path.c_str(), why.c_str());
    }
    cache.emplace(std::move(path), image);
    return image;
}

std::shared_ptr<UIImage> UIImage::fromSurface(std::shared_ptr<platform::Bitmap> bitmap,
                                              std::vector<std::string> drawnTexts) {
    if (!bitmap) return nullptr;
    auto content = std::make_shared<Content>();
    content->size = bitmap->pointSize();
    content->scale = bitmap->scale();
    content->bitmap = std::move(bitmap);
    content->drawnTexts = std::move(drawnTexts);
    return std::make_shared<UIImage>(std::move(content));
}

CGSize UIImage::size() const {
    return m_content->size;
}
double UIImage::scale() const {
    return m_content->scale;
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    return std::make_shared<UIImage>(m_content, mode);
}

const std::string& UIImage::assetName() const {
    return m_content->assetName;
}
const std::vector<std::string>& UIImage::drawnTexts() const {
    return m_content->drawnTexts;
}
bool UIImage::isVector() const {
    return !m_content->svgPath.empty();
}
std::shared_ptr<platform::Bitmap> UIImage::bitmap() const {
    return m_content->bitmap;
}

namespace {

// Runs paint with the origin at rect's corner, clipped to rect; with a tint, what paint covers
// is filled with the tint at its own coverage instead.
template <typename Paint>
void paintInRect(cairo_t* cr, const CGRect& rect, const std::optional<UIColor>& tint, Paint paint) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    if (tint) cairo_push_group(cr);
    cairo_translate(cr, rect.minX(), rect.minY());
    paint();
    if (tint) {
        // The group pattern maps back to device space under the matrix current when popped.
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_source_rgba(cr, tint->red, tint->green, tint->blue, tint->alpha);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }
    cairo_restore(cr);
}

// Draws the vector into cr at rect, clipped to it, tinted when asked.
void drawVector(cairo_t* cr, const platform::SvgDocument& svg, const CGRect& rect,
                const std::optional<UIColor>& tint) {
    paintInRect(cr, rect, tint, [&] {
        cairo_scale(cr, rect.width() / svg.size().width, rect.height() / svg.size().height);
        svg.render(cr);
    });
}

// The untinted pixels of a vector at a size and position within a pixel: rasterised when the
// program was built, else now (and kept for the build when it asks).
std::shared_ptr<platform::Bitmap> untintedRaster(const UIImage::Content& content, const VectorRaster& wanted,
                                                 double scale) {
    using platform::ImageAssets;
    auto file = [&](const std::string& directory) {
        return ImageAssets::rasterFile(directory, content.assetName, wanted.width, wanted.height,
                                       wanted.phaseX, wanted.phaseY);
    };
    if (content.hasBuiltRasters && !ImageAssets::rasterDirectory().empty())
        if (auto built = platform::Bitmap::readPNG(file(ImageAssets::rasterDirectory()), scale)) return built;
    const platform::SvgDocument* document = content.document();
    if (!document) return nullptr;
    auto pixels =
        std::make_shared<platform::Bitmap>(static_cast<int>(std::ceil(wanted.phaseX + wanted.width)),
                                           static_cast<int>(std::ceil(wanted.phaseY + wanted.height)), scale);
    cairo_t* cr = cairo_create(pixels->surface());
    drawVector(cr, *document, {wanted.phaseX, wanted.phaseY, wanted.width, wanted.height}, std::nullopt);
    cairo_destroy(cr);
    if (!content.assetName.empty() && !ImageAssets::rasterOutput().empty())
        pixels->writePNG(file(ImageAssets::rasterOutput()));
    return pixels;
}

// The untinted pixels painted in the tint, at their own coverage.
std::shared_ptr<platform::Bitmap> tinted(const platform::Bitmap& untinted, const UIColor& tint) {
    auto pixels = std::make_shared<platform::Bitmap>(untinted.width(), untinted.height(), untinted.scale());
    untinted.flush();
    cairo_t* cr = cairo_create(pixels->surface());
    cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, tint.alpha);
    cairo_mask_surface(cr, untinted.surface(), 0, 0);
    cairo_destroy(cr);
    return pixels;
}

} // namespace

void UIImage::draw(platform::GraphicsContext& context, const CGRect& rect,
                   std::optional<UIColor> tint) const {
    context.recordDrawnTexts(m_content->drawnTexts);
    CGSize size = m_content->size;
    if (rect.isEmpty() || size.width <= 0 || size.height <= 0) return;
    CGAffineTransform device = context.deviceTransform();
    if (isVector() && device.b == 0 && device.c == 0 && device.a > 0 && device.d > 0) {
        // Rendered once per size, position within a pixel and tint, into pixels of their own,
        // whatever the context draws into, so that the image looks the same everywhere.
        CGRect area = device.apply(rect);
        PixelPlace x = pixelPlace(area.minX()), y = pixelPlace(area.minY());
        VectorRaster wanted{area.width(), area.height(), x.phase, y.phase, tint, nullptr};
        auto& rasters = m_content->rasters;
        auto kept = std::find_if(rasters.begin(), rasters.end(), [&](const VectorRaster& r) {
            return r.width == wanted.width && r.height == wanted.height && r.phaseX == wanted.phaseX &&
                   r.phaseY == wanted.phaseY && r.tint == wanted.tint;
        });
        if (kept == rasters.end()) {
            auto untinted = untintedRaster(*m_content, wanted, context.scale());
            if (!untinted) return;
            wanted.pixels = tint ? tinted(*untinted, *tint) : untinted;
            if (rasters.size() >= Content::kMostRasters) rasters.erase(rasters.begin());
            rasters.push_back(std::move(wanted));
            kept = rasters.end() - 1;
        }
        context.drawBitmap(*kept->pixels, static_cast<int>(x.whole), static_cast<int>(y.whole));
        return;
    }
    cairo_t* cr = context.cairo();
    if (isVector()) {
        if (const platform::SvgDocument* document = m_content->document())
            drawVector(cr, *document, rect, tint);
        return;
    }
    const platform::Bitmap& bitmap = *m_content->bitmap;
    bitmap.flush();
    paintInRect(cr, rect, tint, [&] {
        cairo_scale(cr, rect.width() / bitmap.width(), rect.height() / bitmap.height());
        cairo_set_source_surface(cr, bitmap.surface(), 0, 0);
        // Stretched images (a one-pixel colour over a button) must not fade out at their edges.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, bitmap.width(), bitmap.height());
        cairo_fill(cr);
    });
}

bool UIImage::writePNG(const std::string& path, double scale, std::string* error) const {
    if (m_content->bitmap && (scale <= 0 || scale == m_content->bitmap->scale()))
        return m_content->bitmap->writePNG(path, error);
    if (scale <= 0) scale = platform::screenScale();
    auto bitmap = platform::Bitmap::create(m_content->size, scale);
    {
        platform::GraphicsContext context(*bitmap);
        draw(context, CGRect({0, 0}, m_content->size));
    }
    return bitmap->writePNG(path, error);
}
