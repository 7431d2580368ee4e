/*
 * Opens SVG files with librsvg and draws them through Cairo. The library is loaded when the first
 * document is opened, so without it the program still runs and open reports why it failed. A
 * document owns the parsed handle and the size found for it, which render uses as its viewport.
 */
#include "platform/graphics/SvgDocument.h"

#include "platform/foundation/file_text.h"

#include <algorithm>
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

namespace platform {

namespace {

// The few entry points used, looked up once when the library is first needed.
struct Library {
    // decltype takes each signature from the library's header without needing the function itself
    // when linking.
    decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSizeInPixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;

    static const Library* get() {
        // Initialised once, even with several threads calling; a failure is remembered too, so the
        // library is not looked for again.
        static const Library* library = []() -> const Library* {
            // RTLD_NOW makes unresolved symbols fail here rather than at a later call. The handle
            // stays open because the function pointers are used until the program ends.
            void* handle = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
            if (!handle) return nullptr;
            static Library loaded;
            loaded.newFromData = reinterpret_cast<decltype(&rsvg_handle_new_from_data)>(
                dlsym(handle, "rsvg_handle_new_from_data"));
            loaded.intrinsicSizeInPixels =
                reinterpret_cast<decltype(&rsvg_handle_get_intrinsic_size_in_pixels)>(
                    dlsym(handle, "rsvg_handle_get_intrinsic_size_in_pixels"));
            loaded.intrinsicDimensions = reinterpret_cast<decltype(&rsvg_handle_get_intrinsic_dimensions)>(
                dlsym(handle, "rsvg_handle_get_intrinsic_dimensions"));
            loaded.renderDocument = reinterpret_cast<decltype(&rsvg_handle_render_document)>(
                dlsym(handle, "rsvg_handle_render_document"));
            // Callers use the pointers unchecked, so a library lacking one of the four counts as
            // none.
            bool complete = loaded.newFromData && loaded.intrinsicSizeInPixels &&
                            loaded.intrinsicDimensions && loaded.renderDocument;
            return complete ? &loaded : nullptr;
        }();
        return library;
    }
};

} // namespace

std::shared_ptr<SvgDocument> SvgDocument::open(const std::string& path, std::string* why) {
    const Library* library = Library::get();
    if (!library) {
        if (why) *why = "the SVG library (librsvg-2.so.2) cannot be loaded";
        return nullptr;
    }
    // Read here rather than by the library, so that only a regular file of a sane size is.
    std::string unreadable;
    auto bytes = readTextFile(path, kLargestResourceFile, unreadable);
    if (!bytes) {
        if (why) *why = unreadable;
        return nullptr;
    }
    GError* error = nullptr;
    RsvgHandle* handle =
        library->newFromData(reinterpret_cast<const guint8*>(bytes->data()), bytes->size(), &error);
    if (!handle) {
        if (why) {
            // Library messages may end in, or hold, line breaks; a diagnostic is one line.
            std::string message = error && error->message ? error->message : "unreadable";
            // A final line break becomes a space and is trimmed below. For a message of nothing
            // but spaces, find_last_not_of gives npos, and npos + 1 is 0, so the text is just
            // empty.
            std::replace(message.begin(), message.end(), '\n', ' ');
            *why = "not an SVG image: " + message.substr(0, message.find_last_not_of(' ') + 1);
        }
        if (error) g_error_free(error);
        return nullptr;
    }
    std::shared_ptr<SvgDocument> document(new SvgDocument);
    // From here the document owns the handle, and its destructor releases it.
    document->m_handle = handle;
    double width = 0, height = 0;
    if (!library->intrinsicSizeInPixels(handle, &width, &height)) {
        // Only a viewBox: its size is the image's size.
        gboolean hasWidth, hasHeight, hasViewBox;
        RsvgLength w, h;
        RsvgRectangle viewBox;
        library->intrinsicDimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
        // Without a viewBox the size stays 0 × 0 and the document is still returned, so callers
        // must be ready for an empty size.
        if (hasViewBox) width = viewBox.width, height = viewBox.height;
    }
    document->m_size = {width, height};
    return document;
}

SvgDocument::~SvgDocument() {
    if (m_handle) g_object_unref(m_handle);
}

// A document exists only if open found the library, so get() is not null here. The image is drawn
// at the origin of cr's user space at its own size; the caller places and scales it through cr's
// matrix, so a 24 × 24 image at scale 2 covers 48 × 48 pixels.
void SvgDocument::render(cairo_t* cr) const {
    RsvgRectangle viewport{0, 0, m_size.width, m_size.height};
    Library::get()->renderDocument(static_cast<RsvgHandle*>(m_handle), cr, &viewport, nullptr);
}

} // namespace platform
