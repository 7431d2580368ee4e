#pragma once

// An SVG file parsed by librsvg, which the program loads on first use rather than at start: most
// runs draw only vector images that were rasterised when the program was built (see
// ImageAssets), and the library with the libraries it needs weighs more than the rest of the
// program's start-up.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

typedef struct _cairo cairo_t;

namespace platform {

class SvgDocument {
public:
    // nullptr when the file cannot be read as SVG, or the library cannot be loaded; why, when
    // given, then receives the reason in one line.
    static std::shared_ptr<SvgDocument> open(const std::string& path, std::string* why = nullptr);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // Its size in points: its width and height, or its view box's when it gives only that.
    CGSize size() const { return m_size; }
    // Renders the whole document into cr's user-space rectangle (0, 0, size).
    void render(cairo_t* cr) const;

private:
    SvgDocument() = default;
    void* m_handle = nullptr;
    CGSize m_size;
};

} // namespace platform
