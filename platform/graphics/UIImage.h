#pragma once

// Images: either a vector image loaded from a named SVG asset (drawn as vectors at any scale)
// or a bitmap (drawn by the image renderer, or a one-pixel colour image). Images are immutable
// and shared; an image with another rendering mode shares the same pixels or vector.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Bitmap;
class GraphicsContext;
}

enum class UIImageRenderingMode { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };

class UIImage {
public:
    // What the image shows, shared between images that differ only in rendering mode.
    struct Content;

    // "<assets directory>/<name>.svg", loaded once per name; nullptr when there is no such file
    // or it is not a readable SVG of some size, after one warning on stderr naming the file.
    static std::shared_ptr<UIImage> imageNamed(std::string_view name);
    // A rendered bitmap; its size in points is its pixel size divided by its scale.
    static std::shared_ptr<UIImage> fromSurface(std::shared_ptr<platform::Bitmap> bitmap,
                                                std::vector<std::string> drawnTexts = {});

    explicit UIImage(std::shared_ptr<const Content> content,
                     UIImageRenderingMode mode = UIImageRenderingMode::Automatic);
    ~UIImage();

    CGSize size() const;
    // Pixels per point of a bitmap image; 1 for a vector image.
    double scale() const;
    UIImageRenderingMode renderingMode() const { return m_renderingMode; }
    std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;
    // The name it was loaded by; empty for drawn images.
    const std::string& assetName() const;
    // For images made by the image renderer: the texts drawn into it, in drawing order.
    const std::vector<std::string>& drawnTexts() const;
    bool isVector() const;
    // The pixels of a bitmap image; nullptr for a vector image.
    std::shared_ptr<platform::Bitmap> bitmap() const;

    // Draws the image stretched over rect. With a tint, the image is a mask: every pixel takes
    // the tint colour at the image's own coverage. Callers pass a tint only when the image
    // should be tinted (a template image in a view with a tint colour); an image whose mode is
    // AlwaysOriginal should be drawn without one.
    void draw(platform::GraphicsContext& context, const CGRect& rect, std::optional<UIColor> tint = {}) const;

    // A vector image is rasterised at scale (0: its own scale, or the screen scale for a vector).
    bool writePNG(const std::string& path, double scale = 0, std::string* error = nullptr) const;

private:
    std::shared_ptr<const Content> m_content;
    UIImageRenderingMode m_renderingMode = UIImageRenderingMode::Automatic;
};
