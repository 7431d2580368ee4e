#include "viewkit/DesignableButton.h"

#include "platform/ui/PropertyParser.h"
#include "viewkit/button_state_colors.h"

#include <string>
#include <string_view>

ORVALO_REGISTER_CLASS(DesignableButton, UIButton) {
    auto stateColor = [&c](std::string name, void (*set)(UIButton&, std::optional<UIColor>)) {
        c.customProperty(std::move(name), [set](DesignableButton& button, std::string_view text) {
            auto parsed = platform::PropertyParser<std::optional<UIColor>>::parse(text);
            if (!parsed.value) return parsed.error;
            set(button, *parsed.value);
            return std::string();
        });
    };
    stateColor("disabledColor", &setDisabledColor);
    stateColor("highlightedColor", &setHighlightedColor);
    stateColor("selectedColor", &setSelectedColor);
}
