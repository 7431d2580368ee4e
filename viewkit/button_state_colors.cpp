/*
 * Gives buttons a background colour per control state, by drawing the colour into a one-pixel
 * image and setting that as the state's background. The colours themselves are kept in a table
 * beside the buttons, from which the getters read. The public functions and the named properties
 * registered at the end all write through storeColor, which keeps image and table in step.
 */
#include "viewkit/button_state_colors.h"

#include "platform/foundation/Fatal.h"
#include "platform/graphics/image_context.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyParser.h"

#include <array>
#include <cstddef>
#include <map>
#include <memory>

namespace {

// One key per property, shared by all buttons.
enum StateColorKey : std::size_t { kDisabled, kHighlighted, kSelected, kKeyCount };

// Indexed by StateColorKey, so the order here must follow that enum.
constexpr std::array<UIControlState, kKeyCount> kStates = {UIControlStateDisabled, UIControlStateHighlighted,
                                                           UIControlStateSelected};

using ColorSlots = std::array<std::optional<UIColor>, kKeyCount>;

// Keyed by owner rather than by address, so a new button that reuses a dead one's memory never
// sees its colours. Entries of dead buttons are dropped on the next write.
using ColorTable = std::map<std::weak_ptr<const NSObject>, ColorSlots, std::owner_less<>>;

ColorTable& colorTable() {
    static ColorTable table;
    return table;
}

std::weak_ptr<const NSObject> ownerOf(const UIButton& button) {
    // This is empty unless a shared pointer owns the button, so it is also empty inside the
    // button's constructor.
    std::weak_ptr<const NSObject> owner = button.weak_from_this();
    if (owner.expired())
        platform::fatal("a button's state colours need the button held by a std::shared_ptr");
    return owner;
}

std::optional<UIColor> storedColor(const UIButton& button, StateColorKey key) {
    auto& table = colorTable();
    auto it = table.find(ownerOf(button));
    return it == table.end() ? std::nullopt : it->second[key];
}

std::shared_ptr<UIImage> onePixelImage(const UIColor& colour) {
    UIGraphicsBeginImageContextWithOptions({1, 1}, false, 1);
    if (CGContextRef context = UIGraphicsGetCurrentContext()) {
        CGContextSetFillColorWithColor(context, colour);
        CGContextFillRect(context, {0, 0, 1, 1});
    }
    // The image has to be taken before the context ends, since ending it discards the drawing.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void storeColor(UIButton& button, StateColorKey key, std::optional<UIColor> colour) {
    // Looking up the owner first means that an unowned button stops the program before its
    // background is changed.
    auto owner = ownerOf(button);
    button.setBackgroundImage(colour ? onePixelImage(*colour) : nullptr, kStates[key]);

    auto& table = colorTable();
    std::erase_if(table, [](const auto& entry) { return entry.first.expired(); });
    if (colour) {
        table[owner][key] = colour;
        return;
    }
    auto it = table.find(owner);
    if (it == table.end()) return;
    it->second[key].reset();
    // An entry with no colours left reads the same as a missing one, so it is removed.
    if (it->second == ColorSlots{}) table.erase(it);
}

} // namespace

std::optional<UIColor> disabledColor(const UIButton& button) {
    return storedColor(button, kDisabled);
}
void setDisabledColor(UIButton& button, std::optional<UIColor> colour) {
    storeColor(button, kDisabled, colour);
}

std::optional<UIColor> highlightedColor(const UIButton& button) {
    return storedColor(button, kHighlighted);
}
void setHighlightedColor(UIButton& button, std::optional<UIColor> colour) {
    storeColor(button, kHighlighted, colour);
}

std::optional<UIColor> selectedColor(const UIButton& button) {
    return storedColor(button, kSelected);
}
void setSelectedColor(UIButton& button, std::optional<UIColor> colour) {
    storeColor(button, kSelected, colour);
}

// Every button, not only a DesignableButton, takes its state colours by name.
ORVALO_EXTEND_CLASS(UIButton, StateColours) {
    auto stateColour = [&c](std::string name, void (*set)(UIButton&, std::optional<UIColor>)) {
        c.customProperty(std::move(name), [set](UIButton& button, std::string_view text) {
            auto parsed = platform::PropertyParser<std::optional<UIColor>>::parse(text);
            // There are two layers of optional: an empty outer one means the text could not be
            // parsed, and an empty inner one is a parsed "none", which clears the colour.
            if (!parsed.value) return parsed.error;
            set(button, *parsed.value);
            return std::string();
        });
    };
    stateColour("disabledColor", &setDisabledColor);
    stateColour("highlightedColor", &setHighlightedColor);
    stateColour("selectedColor", &setSelectedColor);
}
