#include "platform/graphics/pango_context.h"

#include <pango/pangocairo.h>

namespace platform {

PangoContext* sharedPangoContext() {
    static PangoContext* context = [] {
        PangoFontMap* fontMap = pango_cairo_font_map_get_default();
        PangoContext* created = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(created, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(created, FALSE);
        return created;
    }();
    return context;
}

void beginLoadingFonts() {
    sharedPangoContext();
}

PangoFontDescription* newFontDescription(const UIFont& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.familyName().c_str());
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    switch (font.weight()) {
    case UIFontWeight::UltraLight:
        weight = PANGO_WEIGHT_ULTRALIGHT;
        break;
    case UIFontWeight::Thin:
        weight = PANGO_WEIGHT_THIN;
        break;
    case UIFontWeight::Light:
        weight = PANGO_WEIGHT_LIGHT;
        break;
    case UIFontWeight::Regular:
        weight = PANGO_WEIGHT_NORMAL;
        break;
    case UIFontWeight::Medium:
        weight = PANGO_WEIGHT_MEDIUM;
        break;
    case UIFontWeight::Semibold:
        weight = PANGO_WEIGHT_SEMIBOLD;
        break;
    case UIFontWeight::Bold:
        weight = PANGO_WEIGHT_BOLD;
        break;
    case UIFontWeight::Heavy:
        weight = PANGO_WEIGHT_ULTRABOLD;
        break;
    case UIFontWeight::Black:
        weight = PANGO_WEIGHT_HEAVY;
        break;
    }
    pango_font_description_set_weight(description, weight);
    return description;
}

} // namespace platform

// The process's one list of leak-checker suppressions, for libraries that keep memory for the
// life of the process where the checker cannot see it: fontconfig's font caches (every program
// that lays out text).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// Suppressed leaks are expected, so the checker does not list them at every exit.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
