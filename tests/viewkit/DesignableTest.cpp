/*
 * Checks the view classes that can be made by name and the per-state colours of buttons, both
 * through the C++ functions and by property name. Views come from the class registry, setProperty
 * feeds them text, and results are read back from the view, its layer or a button's background
 * images. The colour tests walk kStateColors, which ties a property name to its getter, setter and
 * control state, so a further colour property needs one more row there. Buttons live in shared
 * pointers because the colour functions identify a button by its owner.
 */
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/ClassRegistry.h"
#include "viewkit/DesignableButton.h"
#include "viewkit/DesignableImage.h"
#include "viewkit/DesignableLabel.h"
#include "viewkit/DesignableView.h"
#include "viewkit/button_state_colors.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The same colour as the text "#0EB448": 0x0E is 14, 0xB4 is 180 and 0x48 is 72. Parsed text,
// stored colours and drawn pixels can therefore be compared with one another exactly.
const UIColor kAccentGreen{14 / 255.0, 180 / 255.0, 72 / 255.0, 1};
const UIColor kRed{1, 0, 0, 1};

// Sets a property by name, as a resource file does.
void setProperty(NSObject& object, const std::string& name, const std::string& text) {
    const auto* setter = object.classInfo().property(name);
    // A failed assertion returns from this helper alone, so the calling test goes on with its next
    // line. The check still has to come first, because the setter is dereferenced below.
    ASSERT_TRUE(setter) << object.className() << " has no property " << name;
    // A setter answers with an error text, and an empty one means that the value was parsed and
    // applied.
    EXPECT_EQ((*setter)(object, text), "");
}

TEST(DesignableViews, EachIsCreatableByNameAsAKindOfItsBase) {
    struct Case {
        const char* name;
        const platform::ClassInfo& base;
    };
    const Case cases[] = {
        {"DesignableView", UIView::staticClassInfo()},
        {"DesignableButton", UIButton::staticClassInfo()},
        {"DesignableLabel", UILabel::staticClassInfo()},
        {"DesignableImage", UIImageView::staticClassInfo()},
        {"RiloMaterialSpinner", UIView::staticClassInfo()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = platform::createObject<UIView>(c.name);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->className(), c.name);
        EXPECT_TRUE(object->isKindOfClass(c.base));
    }
}

TEST(DesignableViews, LayerPropertiesSetByNameReadBackFromTheLayer) {
    for (const char* className :
         {"DesignableView", "DesignableButton", "DesignableLabel", "DesignableImage"}) {
        SCOPED_TRACE(className);
        auto view = platform::createObject<UIView>(className);
        ASSERT_TRUE(view);
        setProperty(*view, "cornerRadius", "10");
        setProperty(*view, "borderWidth", "1.5");
        setProperty(*view, "borderColor", "#0EB448");
        setProperty(*view, "shadowRadius", "3");
        setProperty(*view, "shadowOpacity", "0.3");
        setProperty(*view, "shadowOffset", "0 2");
        setProperty(*view, "shadowColor", "#FF0000");

        const CALayer& layer = view->layer();
        EXPECT_EQ(view->cornerRadius(), 10);
        EXPECT_EQ(layer.cornerRadius(), 10);
        EXPECT_FALSE(layer.masksToBounds()) << "a corner radius does not clip the content";
        EXPECT_EQ(layer.borderWidth(), 1.5);
        EXPECT_EQ(layer.borderColor(), UIColor::parse("#0EB448"));
        EXPECT_EQ(layer.shadowRadius(), 3);
        // The opacity is compared in single precision: 0.3 has no exact binary form, so 0.3f and
        // the double 0.3 are different numbers and would not compare equal.
        EXPECT_EQ(layer.shadowOpacity(), 0.3f);
        EXPECT_EQ(layer.shadowOffset(), (CGSize{0, 2}));
        EXPECT_EQ(layer.shadowColor(), kRed);

        // The text "none" is a valid colour value that parses to an empty optional, so it clears a
        // colour set earlier instead of being reported as an error.
        setProperty(*view, "borderColor", "none");
        setProperty(*view, "shadowColor", "none");
        EXPECT_EQ(view->borderColor(), std::nullopt);
        EXPECT_EQ(view->shadowColor(), std::nullopt);
    }
}

struct StateColorCase {
    const char* property;
    std::optional<UIColor> (*get)(const UIButton&);
    void (*set)(UIButton&, std::optional<UIColor>);
    UIControlState state;
};

// The states are plain bit values: 1 is highlighted, 2 is disabled and 4 is selected. Written as
// numbers, they check the mapping from property to state without leaning on the constants the
// implementation uses.
const StateColorCase kStateColors[] = {
    {"disabledColor", &disabledColor, &setDisabledColor, 2},
    {"highlightedColor", &highlightedColor, &setHighlightedColor, 1},
    {"selectedColor", &selectedColor, &setSelectedColor, 4},
};

TEST(ButtonStateColors, AColourBecomesAOnePixelBackgroundForItsStateOnly) {
    for (const StateColorCase& c : kStateColors) {
        SCOPED_TRACE(c.property);
        // The frame is far larger than one pixel, which shows that the image size checked below
        // does not come from the button.
        auto button = std::make_shared<UIButton>(CGRect(0, 0, 120, 50));
        c.set(*button, kAccentGreen);

        EXPECT_EQ(c.get(*button), kAccentGreen);
        auto image = button->backgroundImageForState(c.state);
        ASSERT_TRUE(image);
        ASSERT_TRUE(image->bitmap());
        EXPECT_EQ(image->size(), (CGSize{1, 1}));
        EXPECT_EQ(image->scale(), 1);
        EXPECT_EQ(image->bitmap()->width(), 1);
        EXPECT_EQ(image->bitmap()->pixelBytes(0, 0), (platform::RGBA{14, 180, 72, 255}));
        for (UIControlState other : {UIControlStateNormal, UIControlStateHighlighted, UIControlStateDisabled,
                                     UIControlStateSelected}) {
            if (other != c.state) {
                EXPECT_FALSE(button->backgroundImageForState(other)) << "state " << other;
            }
        }

        // The first image is still held by the local pointer, so the second one cannot be given
        // the same address. Comparing the pointers is therefore a sound test for a new image, even
        // though the colour is unchanged.
        c.set(*button, kAccentGreen);
        EXPECT_NE(button->backgroundImageForState(c.state), image) << "each write draws a new image";

        c.set(*button, std::nullopt);
        EXPECT_EQ(c.get(*button), std::nullopt);
        EXPECT_FALSE(button->backgroundImageForState(c.state));
    }
}

TEST(ButtonStateColors, ClearingOneColourLeavesTheOthersAndTheNormalBackground) {
    auto button = std::make_shared<UIButton>();
    for (const StateColorCase& c : kStateColors)
        c.set(*button, kRed);
    // The button's table entry still has two colours after this, so the entry must stay and just
    // the one slot be emptied. Dropping the whole entry would lose the disabled and highlighted
    // colours checked next.
    setSelectedColor(*button, std::nullopt);

    EXPECT_EQ(disabledColor(*button), kRed);
    EXPECT_EQ(highlightedColor(*button), kRed);
    EXPECT_EQ(selectedColor(*button), std::nullopt);
    EXPECT_TRUE(button->backgroundImageForState(UIControlStateHighlighted));
    EXPECT_FALSE(button->backgroundImageForState(UIControlStateSelected));
    EXPECT_FALSE(button->backgroundImageForState(UIControlStateNormal));
}

TEST(ButtonStateColors, EachButtonKeepsItsOwnColours) {
    auto first = std::make_shared<UIButton>();
    auto second = std::make_shared<UIButton>();
    setHighlightedColor(*first, kRed);
    setHighlightedColor(*second, kAccentGreen);
    setSelectedColor(*first, kRed);

    EXPECT_EQ(highlightedColor(*first), kRed);
    EXPECT_EQ(highlightedColor(*second), kAccentGreen);
    EXPECT_EQ(selectedColor(*first), kRed);
    EXPECT_EQ(selectedColor(*second), std::nullopt);
    EXPECT_EQ(disabledColor(*first), std::nullopt);
}

TEST(ButtonStateColors, ANewButtonNeverInheritsTheColoursOfADeadOne) {
    // Fresh buttons of the same size tend to reuse a dead one's memory.
    for (int i = 0; i < 8; ++i) {
        auto dead = std::make_shared<UIButton>();
        setDisabledColor(*dead, kRed);
        dead.reset();
        // The dead button's entry is still in the table at this point, since expired entries are
        // dropped by writes and the next line only reads. The empty result thus depends on the
        // lookup telling the two owners apart.
        auto fresh = std::make_shared<UIButton>();
        ASSERT_EQ(disabledColor(*fresh), std::nullopt) << "round " << i;
    }
}

TEST(ButtonStateColors, ResourceFilesSetThemByNameOnEveryButton) {
    // The properties are registered on UIButton, so the derived class must find them through its
    // base as well.
    for (const char* className : {"UIButton", "DesignableButton"}) {
        SCOPED_TRACE(className);
        auto button = platform::createObject<UIButton>(className);
        ASSERT_TRUE(button);
        for (const StateColorCase& c : kStateColors) {
            SCOPED_TRACE(c.property);
            setProperty(*button, c.property, "#0EB448");
            EXPECT_EQ(c.get(*button), kAccentGreen);
            EXPECT_TRUE(button->backgroundImageForState(c.state));
            setProperty(*button, c.property, "none");
            EXPECT_EQ(c.get(*button), std::nullopt);
            EXPECT_FALSE(button->backgroundImageForState(c.state));
        }
    }
}

} // namespace
