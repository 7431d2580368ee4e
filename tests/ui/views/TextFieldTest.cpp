/*
 * Checks how a text field offers edits to its delegate, reports changes, stores plain and styled
 * text, follows first responder status and places its left view. Edits go through insertText and
 * deleteBackward, and the tests then compare the delegate's log with the resulting text. The last
 * tests call the UTF-16 range helpers directly. Ranges count UTF-16 units, while the strings
 * themselves hold UTF-8.
 */
#include "TextFieldFixture.h"
#include "Touches.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/text_ranges.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class ChangeCounter : public NSObject {
    ORVALO_CLASS(ChangeCounter)
public:
    int changes = 0;
    void changed() { ++changes; }
};

// Ties the selector string to changed(). The test passes the same "textChanged:" to addTarget, so
// the two spellings must stay equal.
ORVALO_REGISTER_CLASS(ChangeCounter, NSObject) {
    c.action("textChanged:", &ChangeCounter::changed);
}

namespace {

TEST_F(Field, BackspaceOffersTheLastCharacterInUTF16Units) {
    struct Case {
        std::string text;
        NSRange expected;
        std::string after;
    };
    // Each range covers the whole last character. In the final case the emoji takes 2 units and
    // the flag 4, so the accented e starts at 6 and spans 2: its accent goes together with its
    // base letter.
    const Case cases[] = {
        {"ab", {1, 1}, "a"},
        {"a" + kEmoji, {1, 2}, "a"},
        {"a" + kAcute, {1, 2}, "a"},
        {"x" + kFlag, {1, 4}, "x"},
        {kEmoji + kFlag + kAcute, {6, 2}, kEmoji + kFlag},
    };
    for (const auto& c : cases) {
        field->setText(c.text);
        // The log grows across cases; without clearing it, the count of one below would fail from
        // the second case on.
        delegate->edits.clear();
        field->deleteBackward();
        // Fatal on purpose, because the next line indexes the first entry.
        ASSERT_EQ(delegate->edits.size(), 1u) << c.text;
        EXPECT_EQ(delegate->edits[0], (Edit{c.expected, ""})) << c.text;
        EXPECT_EQ(field->text(), c.after) << c.text;
    }
}

TEST_F(Field, TypingOffersAnEmptyRangeAtTheEndInUTF16Units) {
    field->setText("a" + kEmoji);
    field->insertText(kFlag);
    field->insertText("b");
    // The letter and emoji take 1 + 2 units, so the flag is offered at 3; its 4 units put the next
    // insertion at 7.
    EXPECT_EQ(delegate->edits, (std::vector<Edit>{{{3, 0}, kFlag}, {{7, 0}, "b"}}));
    EXPECT_EQ(field->text(), "a" + kEmoji + kFlag + "b");
}

TEST_F(Field, OnlyAnAppliedEditSendsEditingChanged) {
    auto counter = std::make_shared<ChangeCounter>();
    field->addTarget(counter, "textChanged:", UIControlEventEditingChanged);
    field->setText("12");
    // Setting text from code must not count as a user edit, hence zero here.
    EXPECT_EQ(counter->changes, 0);

    field->insertText("3");
    field->deleteBackward();
    EXPECT_EQ(counter->changes, 2);

    delegate->allow = false;
    field->insertText("4");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(counter->changes, 2);
    // Two applied and two refused edits: the delegate is asked each time, but the counter stays at
    // 2.
    EXPECT_EQ(delegate->edits.size(), 4u);
}

TEST_F(Field, BackspaceOnAnEmptyFieldAsksNothing) {
    field->deleteBackward();
    EXPECT_TRUE(delegate->edits.empty());
    EXPECT_EQ(field->text(), "");
}

TEST(TextField, TextIsNeverAbsent) {
    auto field = UIView::create<UITextField>({0, 0, 100, 30});
    EXPECT_EQ(field->text(), "");
    field->setText("abc");
    // Clearing with nullopt must read back as an empty string, for plain and attributed text
    // alike.
    field->setText(std::nullopt);
    EXPECT_EQ(field->text(), "");
    field->setAttributedText(NSAttributedString("styled"));
    EXPECT_EQ(field->text(), "styled");
    field->setAttributedText(std::nullopt);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->attributedText().string(), "");
}

TEST(TextField, TypingAfterAttributedTextKeepsTheRunsBeforeIt) {
    auto field = UIView::create<UITextField>({0, 0, 100, 30});
    NSAttributedString names("Veska,");
    names.addAttributes({UIColor::greenColor(), std::nullopt}, 0, 5);
    names.addAttributes({UIColor::whiteColor(), std::nullopt}, 5, 1);
    field->setAttributedText(names);
    field->insertText("T");
    NSAttributedString shown = field->attributedText();
    EXPECT_EQ(shown.string(), "Veska,T");
    std::vector<NSAttributedString::Run> coloured;
    // Only coloured runs are kept. The typed T must not join them: if it took the comma's white,
    // there would be a third run or a second one of length 2.
    for (auto& run : shown.runs())
        if (run.attributes.foregroundColor) coloured.push_back(run);
    ASSERT_EQ(coloured.size(), 2u);
    EXPECT_EQ(coloured[0].location, 0u);
    EXPECT_EQ(coloured[0].length, 5u);
    EXPECT_EQ(coloured[1].length, 1u);
}

TEST_F(Field, TapMakesItTheFirstResponderAndTheDelegateHearsAboutEditing) {
    auto root = UIView::create({0, 0, 300, 300});
    root->addSubview(field);
    TouchDriver touches{root};
    touches.tap({10, 10});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // A newline reaches textFieldShouldReturn, which logs the middle event expected below.
    field->insertText("\n");
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"didBegin", "shouldReturn", "didEnd"}));

    delegate->allowBegin = false;
    touches.tap({10, 10});
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(Field, LeftViewShowsByItsMode) {
    auto left = UIView::create({0, 0, 55, 40});
    field->setLeftView(left);
    struct Case {
        UITextFieldViewMode mode;
        bool whileIdle;
        bool whileEditing;
    };
    const Case cases[] = {{UITextFieldViewMode::Never, false, false},
                          {UITextFieldViewMode::WhileEditing, false, true},
                          {UITextFieldViewMode::UnlessEditing, true, false},
                          {UITextFieldViewMode::Always, true, true}};
    for (const auto& c : cases) {
        field->setLeftViewMode(c.mode);
        // Visibility is read only after a layout pass, both here and once editing has begun.
        field->layoutIfNeeded();
        EXPECT_EQ(!left->isHidden(), c.whileIdle) << static_cast<int>(c.mode);
        field->becomeFirstResponder();
        field->layoutIfNeeded();
        EXPECT_EQ(!left->isHidden(), c.whileEditing) << static_cast<int>(c.mode);
        // Returns the field to idle, since the next mode's first check assumes it is not editing.
        field->resignFirstResponder();
    }
    field->setLeftViewMode(UITextFieldViewMode::Always);
    // Text begins where the visible left view ends, at its width of 55.
    EXPECT_EQ(field->textRectForBounds(field->bounds()).minX(), 55);
}

TEST(TextRanges, RangeMapsOntoTextOnlyInsideAndOnCharacterBoundaries) {
    // a | 😀 | é (e + U+0301) | 🇫🇷 : boundaries at 0, 1, 3, 5 and 9 UTF-16 units.
    const std::string text = "a" + kEmoji + kAcute + kFlag;
    ASSERT_EQ(utf16Length(text), 9u);
    struct Case {
        NSRange range;
        bool maps;
    };
    // A range maps only if both ends fall on boundaries: {1, 1} splits the emoji, {4, 1} starts
    // between e and its accent, and {5, 2} takes half the flag. {9, 0} is the valid insertion
    // point at the end. In the SIZE_MAX cases location plus length wraps round to 1, so a check on
    // the bare sum would accept them.
    const Case cases[] = {
        {{0, 0}, true},  {{0, 1}, true},   {{1, 2}, true},         {{1, 1}, false},
        {{2, 1}, false}, {{3, 1}, false},  {{3, 2}, true},         {{4, 1}, false},
        {{5, 2}, false}, {{5, 4}, true},   {{0, 9}, true},         {{9, 0}, true},
        {{9, 1}, false}, {{10, 0}, false}, {{SIZE_MAX, 2}, false}, {{2, SIZE_MAX}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rangeMapsOntoText(text, c.range), c.maps) << c.range.location << "+" << c.range.length;
    EXPECT_TRUE(rangeMapsOntoText("", {0, 0}));
    EXPECT_FALSE(rangeMapsOntoText("", {0, 1}));
}

TEST(TextRanges, ReplacesByUTF16Range) {
    const std::string text = "a" + kEmoji + "b";
    EXPECT_EQ(replacingCharactersInRange(text, {1, 2}, "x"), "axb");
    // The text is 1 + 2 + 1 = 4 units long, so an empty range at 4 appends.
    EXPECT_EQ(replacingCharactersInRange(text, {4, 0}, kFlag), text + kFlag);
    // A length running past the end is cut to what remains: only the b at unit 3 is removed.
    EXPECT_EQ(replacingCharactersInRange(text, {3, 100}, ""), "a" + kEmoji);
    EXPECT_EQ(replacingCharactersInRange("", {0, 0}, "ve"), "ve");
}

} // namespace
