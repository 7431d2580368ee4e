/*
 * Checks the properties that can be set from text: a class is created by name, then each property
 * is looked up by name in its class information and its setter parses the string. A setter returns
 * an empty string on success and otherwise a message that says what it expected. The first group
 * of tests reads the values back through the typed getters, and the next two compare the error
 * messages. The last test covers a label's plain and styled text, which the text property relies
 * on.
 */
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets properties by name, as the resource loader does; returns the first error.
std::string apply(NSObject& object, const std::vector<std::pair<std::string, std::string>>& properties) {
    // Applied in the order given, which matters where one value limits another or a name comes
    // twice. The first error stops the loop, and what was set before it stays set.
    for (auto& [name, value] : properties) {
        const auto* setter = object.classInfo().property(name);
        if (!setter) return "no property " + name;
        // An empty string means success, so the loop goes on to the next property.
        if (std::string error = (*setter)(object, value); !error.empty()) return error;
    }
    return {};
}

template <typename T> std::shared_ptr<T> make(const char* className) {
    auto object = platform::createObject<T>(className);
    // EXPECT is used because gtest's ASSERT macros return without a value and so need a void
    // function. An unknown class is reported here and null is returned, for the caller to check.
    EXPECT_TRUE(object) << className;
    return object;
}

TEST(Properties, ResourceFilesSetViewsByName) {
    struct Case {
        const char* className;
        // A list of pairs and not a map, so that order and repeated names are kept.
        std::vector<std::pair<std::string, std::string>> properties;
        // Gets the base type and casts it statically, so it must match the className of its case.
        std::function<void(NSObject&)> check;
    };
    const Case cases[] = {
        {"UIView",
         {{"frame", "1 2 3 4"},
          {"hidden", "YES"},
          {"alpha", "0.5"},
          {"tag", "7"},
          {"backgroundColor", "#FF0000"}},
         [](NSObject& o) {
             auto& v = static_cast<UIView&>(o);
             EXPECT_EQ(v.frame(), CGRect(1, 2, 3, 4));
             EXPECT_TRUE(v.isHidden());
             EXPECT_EQ(v.alpha(), 0.5);
             EXPECT_EQ(v.tag(), 7);
             EXPECT_EQ(v.backgroundColor(), UIColor::redColor());
         }},
        {"UIView",
         {{"backgroundColor", "#00FF00"},
          {"backgroundColor", "none"},
          {"autoresizing", "flexibleWidth topMargin"}},
         [](NSObject& o) {
             // The colour is set first and then cleared, so \"none\" is shown to remove a value
             // and not merely to leave the default. The mask words work with the \"flexible\"
             // prefix or without it.
             auto& v = static_cast<UIView&>(o);
             EXPECT_EQ(v.backgroundColor(), std::nullopt);
             EXPECT_EQ(v.autoresizingMask(),
                       UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
         }},
        {"UIView",
         {{"cornerRadius", "24"}, {"shadowOffset", "0 2"}, {"shadowOpacity", "0.3"}, {"borderColor", "nil"}},
         [](NSObject& o) {
             // \"nil\" clears a colour just as \"none\" does. Rounded corners do not switch
             // clipping on.
             auto& v = static_cast<UIView&>(o);
             EXPECT_EQ(v.cornerRadius(), 24);
             EXPECT_EQ(v.shadowOffset(), (CGSize{0, 2}));
             EXPECT_EQ(v.shadowOpacity(), 0.3f);
             EXPECT_EQ(v.borderColor(), std::nullopt);
             EXPECT_FALSE(v.clipsToBounds());
         }},
        {"UILabel",
         {{"text", "Add Cash"}, {"textAlignment", "center"}, {"numberOfLines", "0"}, {"font", "title2"}},
         [](NSObject& o) {
             auto& l = static_cast<UILabel&>(o);
             EXPECT_EQ(l.text(), "Add Cash");
             EXPECT_EQ(l.textAlignment(), NSTextAlignment::Center);
             EXPECT_EQ(l.numberOfLines(), 0);
             // A font may be given as the name of a text style alone.
             EXPECT_EQ(l.font(), *UIFont::preferredFontForTextStyle("title2"));
             EXPECT_FALSE(l.adjustsFontSizeToFitWidth());
         }},
        {"UILabel",
         {{"adjustsFontSizeToFitWidth", "true"}, {"minimumScaleFactor", "0.45"}},
         [](NSObject& o) {
             auto& l = static_cast<UILabel&>(o);
             EXPECT_TRUE(l.adjustsFontSizeToFitWidth());
             EXPECT_EQ(l.minimumScaleFactor(), 0.45);
         }},
        {"UIButton",
         {{"title", "$25"},
          {"selectedTitle", "Picked"},
          {"titleColor", "#000000"},
          {"image", "no such image"}},
         [](NSObject& o) {
             // The colour set for the normal state shows for the highlighted one by fallback. An
             // image name that is not found is no error: the properties still apply and the button
             // has no image.
             auto& b = static_cast<UIButton&>(o);
             EXPECT_EQ(b.titleForState(UIControlStateNormal), "$25");
             EXPECT_EQ(b.titleForState(UIControlStateSelected), "Picked");
             EXPECT_EQ(b.titleColorForState(UIControlStateHighlighted), UIColor::blackColor());
             EXPECT_EQ(b.imageForState(UIControlStateNormal), nullptr);
         }},
        // The maximum first, as a file would write it, so the value is not clamped to 1.
        {"UISlider",
         {{"minimumValue", "0"}, {"maximumValue", "100"}, {"value", "40"}, {"continuous", "false"}},
         [](NSObject& o) {
             auto& s = static_cast<UISlider&>(o);
             EXPECT_EQ(s.value(), 40);
             EXPECT_FALSE(s.isContinuous());
         }},
        {"UITextField",
         {{"placeholder", "Search"}, {"leftViewMode", "always"}},
         [](NSObject& o) {
             auto& f = static_cast<UITextField&>(o);
             EXPECT_EQ(f.placeholder(), "Search");
             EXPECT_EQ(f.leftViewMode(), UITextFieldViewMode::Always);
             // A text field that was given no text holds an empty string, where a label without
             // text holds nothing.
             EXPECT_EQ(f.text(), "");
         }},
        {"UITableView",
         {{"rowHeight", "75"}, {"separatorStyle", "none"}},
         [](NSObject& o) { EXPECT_EQ(static_cast<UITableView&>(o).rowHeight(), 75); }},
    };
    for (const auto& c : cases) {
        auto object = make<NSObject>(c.className);
        // Stops before the null object would be dereferenced.
        ASSERT_TRUE(object);
        EXPECT_EQ(apply(*object, c.properties), "") << c.className;
        c.check(*object);
    }
}

TEST(Properties, BadValuesGiveErrorsThatSayWhatWasExpected) {
    struct Case {
        const char* className;
        const char* property;
        const char* value;
        // A part of the message that must appear in it, not the whole text.
        const char* error;
    };
    // Three kinds of mistake are told apart: text that is not a number, the wrong count of
    // numbers, and numbers out of range. Infinity, nan and 1e999, which is too large for a double,
    // count as out of range. 2147483648 is one more than a 32-bit signed integer can hold, and
    // must be refused and not wrapped round.
    const Case cases[] = {
        {"UIView", "alpha", "abc", "expected a number, got 'abc'"},
        {"UIView", "tag", "1.5", "expected a whole number, got '1.5'"},
        {"UIView", "hidden", "maybe", "expected true, false, YES or NO, got 'maybe'"},
        {"UIView", "frame", "1 2 3", "expected 4 numbers (x y width height)"},
        {"UIView", "frame", "0 0 10 -1", "the width and height not negative, got '0 0 10 -1'"},
        {"UIView", "frame", "0 0 inf 10", "from -100000 to 100000"},
        {"UIView", "center", "nan 1", "expected 2 numbers (x y) from -100000 to 100000, got 'nan 1'"},
        {"UIView", "tag", "2147483648", "expected a whole number from -2147483648 to 2147483647"},
        {"UIView", "tag", "99999999999999999999", "expected a whole number from -2147483648 to 2147483647"},
        {"UIView", "alpha", "1.5", "expected a number from 0 to 1, got '1.5'"},
        {"UIView", "cornerRadius", "1e999", "expected a number from 0 to 100000, got '1e999'"},
        {"UITableView", "rowHeight", "0", "expected a number from 1 to 100000, got '0'"},
        {"UILabel", "numberOfLines", "-1", "expected a whole number from 0 to 100000, got '-1'"},
        {"UILabel", "font", "1e300 bold", "got '1e300 bold'"},
        {"UIView", "backgroundColor", "#12", "got '#12'"},
        {"UIView", "autoresizing", "flexibleWidht", "got 'flexibleWidht'"},
        {"UILabel", "textAlignment", "middle", "expected one of left, center, right, justified, natural"},
        {"UILabel", "font", "huge", "got 'huge'"},
        {"UILabel", "minimumScaleFactor", "half", "expected a number, got 'half'"},
    };
    for (const auto& c : cases) {
        auto object = make<NSObject>(c.className);
        ASSERT_TRUE(object);
        std::string error = apply(*object, {{c.property, c.value}});
        EXPECT_NE(error.find(c.error), std::string::npos) << c.property << " = " << c.value << ": " << error;
    }
}

// Attributes that mean alike are read alike: one vocabulary, one wording of errors.
TEST(Properties, KindredAttributesShareTheirWordsAndTheirErrors) {
    const std::pair<const char*, const char*> kin[] = {{"frame", "bounds"},
                                                       {"autoresizing", "autoresizingMask"}};
    // Each value goes to both pairs, so some are valid for one pair and nonsense for the other.
    // \"width height\" is a mask but no rectangle, and \"sideways\" is neither.
    const char* values[] = {"0 0 10 10", "1 2 3",   "width height", "flexibleWidth topMargin",
                            "sideways",  "0 0 -1 5"};
    for (auto& [one, other] : kin)
        for (const char* value : values) {
            // Two fresh views, so that any difference comes from the property name alone.
            auto first = make<UIView>("UIView");
            auto second = make<UIView>("UIView");
            std::string firstError = apply(*first, {{one, value}});
            std::string secondError = apply(*second, {{other, value}});
            EXPECT_EQ(firstError, secondError) << one << " and " << other << " = " << value;
            // This also holds after a failed set. For frame and bounds it relies on the valid
            // rectangle starting at 0 0: a frame elsewhere would move the view and leave its
            // bounds origin at zero.
            EXPECT_EQ(first->bounds(), second->bounds()) << one << " and " << other << " = " << value;
            EXPECT_EQ(first->autoresizingMask(), second->autoresizingMask()) << one << " and " << other;
        }
}

TEST(Label, AbsentTextShowsNothingAndEachTextKindReplacesTheOther) {
    auto label = UIView::create<UILabel>({0, 0, 200, 30});
    // Absent text is nullopt, which differs from an empty string, and takes no space.
    EXPECT_EQ(label->text(), std::nullopt);
    EXPECT_EQ(label->attributedText(), std::nullopt);
    EXPECT_EQ(label->sizeThatFits({200, 30}), (CGSize{0, 0}));

    label->setText("$1,234.56");
    // A size of zero does not limit the measurement; the label still reports the width its text
    // wants.
    EXPECT_GT(label->sizeThatFits({0, 0}).width, 0);
    EXPECT_EQ(label->attributedText()->string(), "$1,234.56");

    NSAttributedString styled("Veska,");
    // Colours the first five characters and leaves the comma as it was. The nullopt leaves the
    // font unset.
    styled.addAttributes({UIColor::greenColor(), std::nullopt}, 0, 5);
    label->setAttributedText(styled);
    // The plain text is read out of the styled one, so the two getters agree whichever setter was
    // used.
    EXPECT_EQ(label->text(), "Veska,");
    EXPECT_EQ(label->attributedText(), styled);

    label->setText("plain");
    // Plain text drops the old green run and takes the label's own colour and font over its whole
    // length.
    EXPECT_EQ(label->attributedText(), NSAttributedString("plain", {label->textColor(), label->font()}));
    // Clearing the plain text clears the styled text with it.
    label->setText(std::nullopt);
    EXPECT_EQ(label->attributedText(), std::nullopt);
}

} // namespace
