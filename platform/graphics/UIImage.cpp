#include "platform/graphics/UIImage.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageAssets.h"
#include "platform/graphics/screen_scale.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <librsvg/rsvg.h>
#include <unordered_map>

// A vector image rasterised for one size in device pixels, one sub-pixel position and one tint.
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
    RsvgHandle* svg = nullptr;
    CGSize size;
    double scale = 1;

    Content() = default;
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;
    ~Content() {
        if (svg) g_object_unref(svg);
    }
};

namespace {

std::shared_ptr<UIImage::Content> loadSVG(const std::string& path) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        if (error) g_error_free(error);
        return nullptr;
    }
    auto content = std::make_shared<UIImage::Content>();
    content->svg = handle;
    double width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        // Only a viewBox: its size is the image's size.
        gboolean hasWidth, hasHeight, hasViewBox;
        RsvgLength w, h;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
        if (hasViewBox) width = viewBox.width, height = viewBox.height;
    }
    content->size = {width, height};
    return content;
}

} // namespace

UIImage::UIImage(std::shared_ptr<const Content> content, UIImageRenderingMode mode)
    : m_content(std::move(content)), m_renderingMode(mode) {}

UIImage::~UIImage() = default;

std::shared_ptr<UIImage> UIImage::imageNamed(std::string_view name) {
    // Keyed by path, so pointing the assets elsewhere loads afresh. Misses are not kept: a
    // missing image is rare and cheap to look for again.
    static std::unordered_map<std::string, std::shared_ptr<UIImage>> cache;
    if (name.empty()) return nullptr;
    std::string path = platform::ImageAssets::pathForName(name);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto content = loadSVG(path);
    if (!content) return nullptr;
    content->assetName = name;
    auto image = std::make_shared<UIImage>(std::move(content));
    cache.emplace(std::move(path), image);
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    auto content = loadSVG(path);
    if (!content) return nullptr;
    return std::make_shared<UIImage>(std::move(content));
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
    return m_content->svg != nullptr;
}
std::shared_ptr<platform::Bitmap> UIImage::bitmap() const {
    return m_content->bitmap;
}

namespace {

// Draws the vector into cr at rect, clipped to it, tinted when asked.
void drawVector(cairo_t* cr, RsvgHandle* svg, CGSize size, const CGRect& rect,
                const std::optional<UIColor>& tint) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    if (tint) cairo_push_group(cr);
    cairo_translate(cr, rect.minX(), rect.minY());
    cairo_scale(cr, rect.width() / size.width, rect.height() / size.height);
    RsvgRectangle viewport{0, 0, size.width, size.height};
    rsvg_handle_render_document(svg, cr, &viewport, nullptr);
    if (tint) {
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_source_rgba(cr, tint->red, tint->green, tint->blue, tint->alpha);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }
    cairo_restore(cr);
}

} // namespace

void UIImage::draw(platform::GraphicsContext& context, const CGRect& rect,
                   std::optional<UIColor> tint) const {
    context.recordDrawnTexts(m_content->drawnTexts);
    CGSize size = m_content->size;
    if (rect.isEmpty() || size.width <= 0 || size.height <= 0) return;
    CGAffineTransform device = context.deviceTransform();
    if (m_content->svg && device.b == 0 && device.c == 0 && device.a > 0 && device.d > 0) {
        // Rendered once per size, position within a pixel and tint, into pixels of their own,
        // whatever the context draws into, so that the image looks the same everywhere.
        CGRect area = device.apply(rect);
        double x = std::round(area.minX() * 256) / 256, y = std::round(area.minY() * 256) / 256;
        double wholeX = std::floor(x), wholeY = std::floor(y);
        VectorRaster wanted{area.width(), area.height(), x - wholeX, y - wholeY, tint, nullptr};
        auto& rasters = m_content->rasters;
        auto kept = std::find_if(rasters.begin(), rasters.end(), [&](const VectorRaster& r) {
            return r.width == wanted.width && r.height == wanted.height && r.phaseX == wanted.phaseX &&
                   r.phaseY == wanted.phaseY && r.tint == wanted.tint;
        });
        if (kept == rasters.end()) {
            wanted.pixels = std::make_shared<platform::Bitmap>(
                static_cast<int>(std::ceil(wanted.phaseX + wanted.width)),
                static_cast<int>(std::ceil(wanted.phaseY + wanted.height)), context.scale());
            cairo_t* cr = cairo_create(wanted.pixels->surface());
            drawVector(cr, m_content->svg, size, {wanted.phaseX, wanted.phaseY, wanted.width, wanted.height},
                       tint);
            cairo_destroy(cr);
            if (rasters.size() >= Content::kMostRasters) rasters.erase(rasters.begin());
            rasters.push_back(std::move(wanted));
            kept = rasters.end() - 1;
        }
        context.drawBitmap(*kept->pixels, static_cast<int>(wholeX), static_cast<int>(wholeY));
        return;
    }
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    if (tint) cairo_push_group(cr);
    if (m_content->svg) {
        cairo_translate(cr, rect.minX(), rect.minY());
        cairo_scale(cr, rect.width() / size.width, rect.height() / size.height);
        RsvgRectangle viewport{0, 0, size.width, size.height};
        rsvg_handle_render_document(m_content->svg, cr, &viewport, nullptr);
    } else {
        const platform::Bitmap& bitmap = *m_content->bitmap;
        bitmap.flush();
        cairo_translate(cr, rect.minX(), rect.minY());
        cairo_scale(cr, rect.width() / bitmap.width(), rect.height() / bitmap.height());
        cairo_set_source_surface(cr, bitmap.surface(), 0, 0);
        // Stretched images (a one-pixel colour over a button) must not fade out at their edges.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, bitmap.width(), bitmap.height());
        cairo_fill(cr);
    }
    if (tint) {
        // The group pattern maps back to device space under the matrix current when popped.
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_set_source_rgba(cr, tint->red, tint->green, tint->blue, tint->alpha);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }
    cairo_restore(cr);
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
