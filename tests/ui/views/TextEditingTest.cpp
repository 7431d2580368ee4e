/*
 * Drives a text field through caret moves, edits, the pasteboard, input-method composition,
 * touches, the layout of long lines and the blinking caret. Strings are UTF-8 while ranges and
 * caret offsets count UTF-16 units, so a flag is eight bytes but four units. The Editing fixture
 * builds on Field, whose delegate records the edits offered to it and can refuse them;
 * EditingEventLog writes the control's own event into the delegate's list. Time comes from a
 * virtual clock on the main queue and passes only when a test advances it. Many tests are tables
 * run on one field, with text, selection and recorded edits set anew for each case.
 */
#include "TextFieldFixture.h"
#include "Touches.h"
#include "platform/animation/DamageTracker.h"
#include "platform/animation/LayerRenderer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/text_ranges.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Writes the field's control events into a list, beside what its delegate hears.
class EditingEventLog : public NSObject {
    ORVALO_CLASS(EditingEventLog)
public:
    // Borrowed from the delegate, and to be set before an action arrives, as returned() does not
    // check it. Sharing one list is what shows the order between delegate calls and control
    // events.
    std::vector<std::string>* events = nullptr;
    // A count is enough here: it shows whether a refused edit still announced a change.
    int changes = 0;
    void returned() { events->push_back("EditingDidEndOnExit"); }
    void changed() { ++changes; }
};

ORVALO_REGISTER_CLASS(EditingEventLog, NSObject) {
    c.action("returned:", &EditingEventLog::returned);
    c.action("changed:", &EditingEventLog::changed);
}

namespace {

using Command = UITextEditingCommand;

const std::string kFamily = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // woman ZWJ girl, five units
// Hebrew shalom with its vowel marks: characters of 3, 1, 2 and 1 units.
const std::string kShalom = "\xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D";

// A field on the main queue's virtual clock, with an empty pasteboard.
struct Editing : Field {
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    // Read while the fixture is being built, before SetUp puts in the virtual clock, so TearDown
    // can give the shared queue its own clock back.
    std::shared_ptr<platform::Clock> previousClock = platform::DispatchQueue::main().clockPointer();
    std::shared_ptr<EditingEventLog> log = std::make_shared<EditingEventLog>();

    void SetUp() override {
        Field::SetUp();
        // The main queue and the general pasteboard are shared with other tests, so whatever an
        // earlier one left in them is dropped before the clock is changed.
        platform::DispatchQueue::main().clear();
        platform::DispatchQueue::main().setClock(clock);
        UIPasteboard::generalPasteboard().setStore(nullptr);
        log->events = &delegate->events;
        field->addTarget(log, "returned:", UIControlEventEditingDidEndOnExit);
        field->addTarget(log, "changed:", UIControlEventEditingChanged);
    }
    void TearDown() override {
        Field::TearDown();
        // Cleared before the old clock returns. Work scheduled on virtual time would otherwise
        // stay queued and be measured against a clock it was not meant for.
        platform::DispatchQueue::main().clear();
        platform::DispatchQueue::main().setClock(previousClock);
    }
    // Time passes as the host lets it: due work runs at its deadline.
    void advance(double seconds) {
        const double end = clock->now() + seconds;
        // Time moves in steps of at most 0.01 s with due work run after each, so a timer that sets
        // another is served near its deadline. In a single jump the first would run only at the
        // end and the next would be set too late. The minimum makes the last step land on end
        // exactly, which ends the loop.
        while (clock->now() < end) {
            clock->setNow(std::min(end, clock->now() + 0.01));
            platform::DispatchQueue::main().runDue();
        }
    }
    void start(const std::string& text, NSRange selection) {
        field->setText(text);
        field->setSelectedRange(selection);
        // Cleared last, so that only what happens after the setup is counted.
        delegate->edits.clear();
    }
};

TEST_F(Editing, TheCaretMovesOverWholeCharacters) {
    struct Step {
        Command command;
        NSRange expected;
    };
    struct Case {
        const char* what;
        std::string text;
        std::size_t caret;
        // Each step starts from the selection the one before it left. A range does not say which
        // end moves, so the field has to remember that. After Shift+End style extension to {0, 4}
        // a step right moves the right end on, but when {0, 4} came from extending back to the
        // beginning, ExtendRight moves the left end and gives {1, 3}.
        std::vector<Step> steps;
    };
    // In the flag case the boundaries are 0, 1, 5 and 6, so a step left from 5 crosses all four
    // units to 1, and a step at 0 stays there. A plain move with a selection goes to that edge of
    // it and no further: MoveRight on {1, 1} gives 2, not 3.
    const Case cases[] = {
        {"a flag",
         "x" + kFlag + "y",
         6,
         {{Command::MoveLeft, {5, 0}},
          {Command::MoveLeft, {1, 0}},
          {Command::MoveLeft, {0, 0}},
          {Command::MoveLeft, {0, 0}},
          {Command::MoveRight, {1, 0}},
          {Command::MoveRight, {5, 0}}}},
        {"a combining sequence",
         "a" + kAcute + "b",
         0,
         {{Command::MoveRight, {1, 0}},
          {Command::MoveRight, {3, 0}},
          {Command::MoveRight, {4, 0}},
          {Command::MoveRight, {4, 0}},
          {Command::MoveLeft, {3, 0}},
          {Command::MoveLeft, {1, 0}}}},
        {"a joined sequence", "a" + kFamily, 0, {{Command::MoveRight, {1, 0}}, {Command::MoveRight, {6, 0}}}},
        {"right-to-left text with marks, in text order",
         kShalom,
         7,
         {{Command::MoveLeft, {6, 0}},
          {Command::MoveLeft, {4, 0}},
          {Command::MoveLeft, {3, 0}},
          {Command::MoveLeft, {0, 0}},
          {Command::MoveRight, {3, 0}}}},
        {"Shift extends and a plain move collapses",
         "hello",
         2,
         {{Command::ExtendRight, {2, 1}},
          {Command::ExtendRight, {2, 2}},
          {Command::ExtendLeft, {2, 1}},
          {Command::ExtendLeft, {2, 0}},
          {Command::ExtendLeft, {1, 1}},
          {Command::MoveRight, {2, 0}},
          {Command::ExtendLeft, {1, 1}},
          {Command::MoveLeft, {1, 0}}}},
        {"Shift over flags",
         kFlag + kFlag,
         0,
         {{Command::ExtendRight, {0, 4}}, {Command::ExtendRight, {0, 8}}, {Command::MoveLeft, {0, 0}}}},
        {"Home and End",
         "a" + kEmoji + "b",
         1,
         {{Command::MoveToEnd, {4, 0}},
          {Command::MoveToBeginning, {0, 0}},
          {Command::ExtendToEnd, {0, 4}},
          {Command::MoveRight, {4, 0}},
          {Command::ExtendToBeginning, {0, 4}},
          {Command::ExtendRight, {1, 3}}}},
        {"select all",
         "ab" + kFlag,
         1,
         {{Command::SelectAll, {0, 6}},
          {Command::MoveLeft, {0, 0}},
          {Command::SelectAll, {0, 6}},
          {Command::MoveRight, {6, 0}}}},
    };
    for (const Case& c : cases) {
        start(c.text, {c.caret, 0});
        for (const Step& step : c.steps) {
            field->performEditingCommand(step.command);
            // The loop variable refers into the vector's storage, so taking off the start of that
            // storage gives the step's index.
            EXPECT_EQ(field->selectedRange(), step.expected) << c.what << ", step " << &step - c.steps.data();
            EXPECT_TRUE(rangeMapsOntoText(field->text(), field->selectedRange())) << c.what;
        }
        // Moving and selecting are not edits: the text stays the same and the delegate is not
        // asked.
        EXPECT_EQ(field->text(), c.text) << c.what;
        EXPECT_TRUE(delegate->edits.empty()) << c.what;
    }
}

TEST_F(Editing, ASelectionIsCutToTheTextAndWidenedToWholeCharacters) {
    // a | 😀 | é | 🇫🇷 : boundaries at 0, 1, 3, 5 and 9 UTF-16 units.
    field->setText("a" + kEmoji + kAcute + kFlag);
    struct Case {
        // A range that cuts characters grows outwards at both ends: {4, 2} runs from 4, inside é,
        // to 6, inside the flag, and becomes 3 to 9, or {3, 6}. An empty range stays empty and
        // moves back to the boundary before it, so {7, 0} becomes {5, 0}.
        NSRange requested, expected;
    };
    // The rows with SIZE_MAX guard the arithmetic. Location plus length wraps round to 0 for
    // {SIZE_MAX − 1, 2}, so the range has to be cut without trusting that sum; a location past the
    // end gives the end, {9, 0}.
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{2, 0}, {1, 0}},
        {{2, 1}, {1, 2}},
        {{4, 2}, {3, 6}},
        {{1, 2}, {1, 2}},
        {{7, 0}, {5, 0}},
        {{100, 5}, {9, 0}},
        {{0, SIZE_MAX}, {0, 9}},
        {{SIZE_MAX, SIZE_MAX}, {9, 0}},
        {{8, 1}, {5, 4}},
        {{SIZE_MAX - 1, 2}, {9, 0}},
    };
    for (const Case& c : cases) {
        field->setSelectedRange(c.requested);
        EXPECT_EQ(field->selectedRange(), c.expected) << c.requested.location << "+" << c.requested.length;
    }
    EXPECT_TRUE(delegate->edits.empty());
}

TEST_F(Editing, EveryEditOffersTheRangeItReplaces) {
    // Returns the edit as a function to be run later. The text is captured by value because the
    // function outlives this call, and the pasteboard is filled only when the case runs, so the
    // cases do not overwrite each other's text.
    auto pasting = [](std::string text) {
        return [text](UITextField& f) {
            UIPasteboard::generalPasteboard().setString(text);
            f.paste();
        };
    };
    auto typing = [](std::string text) { return [text](UITextField& f) { f.insertText(text); }; };
    auto backspace = [](UITextField& f) { f.deleteBackward(); };
    auto forwardDelete = [](UITextField& f) { f.deleteForward(); };
    struct Case {
        const char* what;
        std::string text;
        NSRange selection;
        std::function<void(UITextField&)> edit;
        // What the delegate must be asked, with ranges in the text as it was before the edit. An
        // empty list means that there is nothing to change and the delegate must not be asked, as
        // for a backspace at the start.
        std::vector<Edit> offered;
        std::string after;
        NSRange selectionAfter;
    };
    // Deleting takes a whole character: the joined sequence after "x" is five units, so the range
    // offered is {1, 5}. Pasted line breaks become one space each, with \r\n counted as one break,
    // which makes 3 + 1 + 3 + 1 + 5 + 1 = 14 units and leaves the caret at 14.
    const Case cases[] = {
        {"typing at the caret", "abc", {1, 0}, typing("X"), {{{1, 0}, "X"}}, "aXbc", {2, 0}},
        {"typing over a selection", "abcd", {1, 2}, typing("Z"), {{{1, 2}, "Z"}}, "aZd", {2, 0}},
        {"typing a flag after an emoji",
         "a" + kEmoji,
         {3, 0},
         typing(kFlag),
         {{{3, 0}, kFlag}},
         "a" + kEmoji + kFlag,
         {7, 0}},
        {"typing a letter before a combining mark: the caret stays after the character they make",
         "\xCC\x81",
         {0, 0},
         typing("e"),
         {{{0, 0}, "e"}},
         kAcute,
         {2, 0}},
        {"backspace over a flag", "a" + kFlag + "b", {5, 0}, backspace, {{{1, 4}, ""}}, "ab", {1, 0}},
        {"backspace over a joined sequence", "x" + kFamily, {6, 0}, backspace, {{{1, 5}, ""}}, "x", {1, 0}},
        {"backspace over a selection", "abcd", {1, 2}, backspace, {{{1, 2}, ""}}, "ad", {1, 0}},
        {"backspace at the start", "ab", {0, 0}, backspace, {}, "ab", {0, 0}},
        {"delete forward over a flag",
         "a" + kFlag + "b",
         {1, 0},
         forwardDelete,
         {{{1, 4}, ""}},
         "ab",
         {1, 0}},
        {"delete forward over a combining sequence",
         "a" + kAcute + "b",
         {1, 0},
         forwardDelete,
         {{{1, 2}, ""}},
         "ab",
         {1, 0}},
        {"delete forward over a selection", "abcd", {1, 2}, forwardDelete, {{{1, 2}, ""}}, "ad", {1, 0}},
        {"delete forward at the end", "ab", {2, 0}, forwardDelete, {}, "ab", {2, 0}},
        {"paste at the caret", "ab", {1, 0}, pasting("xy"), {{{1, 0}, "xy"}}, "axyb", {3, 0}},
        {"paste over a selection",
         "abcd",
         {1, 2},
         pasting(kFlag),
         {{{1, 2}, kFlag}},
         "a" + kFlag + "d",
         {5, 0}},
        {"paste of several lines",
         "",
         {0, 0},
         pasting("one\r\ntwo\nthree\r"),
         {{{0, 0}, "one two three "}},
         "one two three ",
         {14, 0}},
        {"cut", "abcd", {1, 2}, [](UITextField& f) { f.cut(); }, {{{1, 2}, ""}}, "ad", {1, 0}},
        {"an input method's commit",
         "ab",
         {1, 0},
         [](UITextField& f) {
             // Composing offers nothing to the delegate, however often the marked text changes.
             // Only the commit does, and the marked text must not appear in the range it offers.
             // The three bytes committed are one UTF-16 unit, so the caret goes from 1 to 2.
             f.setMarkedText("n");
             f.setMarkedText("ni");
             f.insertText("\xE4\xBD\xA0");
         },
         {{{1, 0}, "\xE4\xBD\xA0"}},
         "a\xE4\xBD\xA0"
         "b",
         {2, 0}},
        {"an input method's commit over a selection",
         "abc",
         {0, 2},
         [](UITextField& f) {
             // The two selected units remain the range to be replaced all through the composition,
             // and the commit then offers {0, 2}.
             f.setMarkedText("g");
             f.insertText("\xED\x95\x9C");
         },
         {{{0, 2}, "\xED\x95\x9C"}},
         "\xED\x95\x9C"
         "c",
         {1, 0}},
        {"select all, then type",
         "a" + kEmoji,
         {0, 0},
         [](UITextField& f) {
             f.selectAll();
             f.insertText("b");
         },
         {{{0, 3}, "b"}},
         "b",
         {1, 0}},
    };
    for (const Case& c : cases) {
        start(c.text, c.selection);
        c.edit(*field);
        EXPECT_EQ(delegate->edits, c.offered) << c.what;
        // Checked against c.text, since an offered range refers to the text before the edit and
        // may not fit the text after it.
        for (const Edit& edit : delegate->edits)
            EXPECT_TRUE(rangeMapsOntoText(c.text, edit.range)) << c.what;
        EXPECT_EQ(field->text(), c.after) << c.what;
        EXPECT_EQ(field->selectedRange(), c.selectionAfter) << c.what;
        EXPECT_EQ(field->markedText(), "") << c.what;
    }
}

TEST_F(Editing, ARefusedEditChangesNothing) {
    // Attributes are part of what a refusal must leave alone, so the text carries two runs, to be
    // compared along with the characters.
    NSAttributedString names("Veska,Torvel,");
    names.addAttributes({UIColor::greenColor(), std::nullopt}, 0, 5);
    names.addAttributes({UIColor::whiteColor(), std::nullopt}, 5, 1);
    struct Case {
        const char* what;
        std::function<void(UITextField&)> edit;
    };
    const Case cases[] = {
        {"typing", [](UITextField& f) { f.insertText("x"); }},
        {"backspace", [](UITextField& f) { f.deleteBackward(); }},
        {"delete forward", [](UITextField& f) { f.deleteForward(); }},
        {"paste",
         [](UITextField& f) {
             UIPasteboard::generalPasteboard().setString("zz");
             f.paste();
         }},
        {"cut", [](UITextField& f) { f.cut(); }},
        {"an input method's commit",
         [](UITextField& f) {
             f.setMarkedText("k");
             f.insertText("\xED\x95\x9C");
         }},
    };
    // Each edit offered from here on is refused.
    delegate->allow = false;
    for (const Case& c : cases) {
        field->setAttributedText(names);
        // With three units selected, each edit in the table has something to replace. Without a
        // selection, cut would not get as far as asking.
        field->setSelectedRange({2, 3});
        delegate->edits.clear();
        c.edit(*field);
        // Asked exactly once, so the refusal came from the delegate and the edit was not tried
        // again in another way.
        EXPECT_EQ(delegate->edits.size(), 1u) << c.what;
        EXPECT_EQ(field->attributedText(), names) << c.what;
        EXPECT_EQ(field->selectedRange(), (NSRange{2, 3})) << c.what;
        EXPECT_EQ(field->markedText(), "") << c.what;
        // The count is not reset between cases, so it must stay at 0 through the whole table.
        EXPECT_EQ(log->changes, 0) << c.what;
    }
}

TEST_F(Editing, PasteTakesOnlyValidUTF8) {
    start("ab", {1, 0});
    field->paste(); // the pasteboard holds nothing
    // In order: a byte that UTF-8 does not use, a sequence broken off, an encoded surrogate, an
    // overlong form and a lone continuation byte. The second starts with valid letters, and the
    // paste must be refused whole, not cut down to them.
    const std::string invalid[] = {"\xFF", "ok\xC3", "\xED\xA0\x80", "\xC0\xAF", "\x80"};
    for (const std::string& text : invalid) {
        UIPasteboard::generalPasteboard().setString(text);
        field->paste();
    }
    EXPECT_TRUE(delegate->edits.empty());
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(field->selectedRange(), (NSRange{1, 0}));

    field->insertText("\xFF"); // nor does any other edit take ill-formed text
    EXPECT_TRUE(delegate->edits.empty());
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(Editing, PastesTenThousandCharactersWhole) {
    // Each piece is one character, from one UTF-16 unit to five. The first six bytes of kShalom
    // are its first character, a letter with two marks, which makes three units.
    const std::string pieces[] = {"a", kFlag, kAcute, kEmoji, kFamily, kShalom.substr(0, 6), "\xD8\xB3"};
    std::string pasted;
    for (int i = 0; i < 10000; ++i)
        pasted += pieces[i % 7];
    start("<>", {1, 0});
    UIPasteboard::generalPasteboard().setString(pasted);
    field->paste();
    const std::string whole = "<" + pasted + ">";
    EXPECT_EQ(delegate->edits, (std::vector<Edit>{{{1, 0}, pasted}}));
    EXPECT_EQ(field->text(), whole);
    // One unit for the "<" in front, then the pasted text; the ">" stays behind the caret.
    const std::size_t end = 1 + utf16Length(pasted);
    EXPECT_EQ(field->selectedRange(), (NSRange{end, 0}));

    // The last piece pasted (the 10,000th, pieces[9999 % 7]) is one character.
    const std::string& last = pieces[9999 % 7];
    // 9999 % 7 is 3, so the last piece is kEmoji. One step left goes back its two units, and one
    // step right with the selection extended takes in just those two, which is what copy must then
    // give.
    field->moveLeft(false);
    EXPECT_EQ(field->selectedRange(), (NSRange{end - utf16Length(last), 0}));
    field->moveRight(true);
    field->copy();
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), last);
    // There is no value to compare here: the call is made to see that a line of this length gets
    // through layout.
    field->layoutIfNeeded();

    // The cut takes the whole text, brackets included, so the pasteboard must return everything
    // that went in, byte for byte.
    field->selectAll();
    field->cut();
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), whole);
    EXPECT_EQ(field->text(), "");
}

TEST_F(Editing, CopyAndCutPutTheSelectionOnThePasteboard) {
    // {1, 3} is the emoji's two units and the first "l".
    start("h" + kEmoji + "llo", {1, 3});
    field->copy();
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), kEmoji + "l");
    EXPECT_EQ(field->text(), "h" + kEmoji + "llo");

    field->setSelectedRange({0, 0});
    field->copy();
    field->cut();
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), kEmoji + "l") << "nothing selected, nothing copied";
    EXPECT_TRUE(delegate->edits.empty());

    // The units are h 0, the emoji 1 and 2, l 3, l 4 and o 5, so {4, 2} is "lo".
    field->setSelectedRange({4, 2});
    field->cut();
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "lo");
    EXPECT_EQ(field->text(), "h" + kEmoji + "l");
}

TEST_F(Editing, AttributedRunsKeepTheirPlaceAroundAnEdit) {
    using Run = NSAttributedString::Run;
    const NSAttributedString::Attributes green{UIColor::greenColor(), std::nullopt};
    const NSAttributedString::Attributes white{UIColor::whiteColor(), std::nullopt};
    NSAttributedString names("Veska,Torvel,");
    // Green names and white commas: units 0 to 4 and 6 to 11 are the names, 5 and 12 the commas.
    names.addAttributes(green, 0, 5);
    names.addAttributes(white, 5, 1);
    names.addAttributes(green, 6, 6);
    names.addAttributes(white, 12, 1);
    struct Case {
        const char* what;
        NSRange selection;
        std::string typed;
        std::string after;
        std::vector<Run> runs;
    };
    // Typing at 3 splits the run {0, 5} into {0, 3} and {4, 2}; the new letter at 3 gets no
    // attributes, and the runs behind it move on by one. Deleting {4, 3} leaves four green units
    // next to five, and since their attributes are equal they have to come back as one run, {0,
    // 9}.
    const Case cases[] = {
        {"typing inside a name",
         {3, 0},
         "X",
         "VesXka,Torvel,",
         {{0, 3, green}, {4, 2, green}, {6, 1, white}, {7, 6, green}, {13, 1, white}}},
        {"deleting across a comma joins the names' runs",
         {4, 3},
         "",
         "Veskorvel,",
         {{0, 9, green}, {9, 1, white}}},
        {"typing over everything", {0, 13}, "Z", "Z", {}},
        {"typing at the end",
         {13, 0},
         "N",
         "Veska,Torvel,N",
         {{0, 5, green}, {5, 1, white}, {6, 6, green}, {12, 1, white}}},
    };
    for (const Case& c : cases) {
        field->setAttributedText(names);
        field->setSelectedRange(c.selection);
        // An empty string stands for deleting the selection. With something selected,
        // deleteBackward removes just that and not the character before it.
        if (c.typed.empty())
            field->deleteBackward();
        else
            field->insertText(c.typed);
        NSAttributedString shown = field->attributedText();
        EXPECT_EQ(shown.string(), c.after) << c.what;
        EXPECT_EQ(shown.runs(), c.runs) << c.what;
    }
}

TEST_F(Editing, ReturnAsksTheDelegateSendsEndOnExitAndEndsEditing) {
    for (bool allowed : {true, false}) {
        delegate->events.clear();
        delegate->allowReturn = allowed;
        ASSERT_TRUE(field->becomeFirstResponder());
        field->performEditingCommand(Command::Return);
        // When the delegate says no, the Return key stops at the question: no control event is
        // sent and the editing goes on. When it says yes, the control event comes before the end
        // of editing.
        std::vector<std::string> expected = {"didBegin", "shouldReturn"};
        if (allowed) expected.insert(expected.end(), {"EditingDidEndOnExit", "didEnd"});
        EXPECT_EQ(delegate->events, expected);
        EXPECT_EQ(field->isFirstResponder(), !allowed);
        EXPECT_EQ(field->isEditing(), !allowed);
        // In the refused round the field still has the focus. Giving it up here lets the code
        // below start editing afresh.
        field->resignFirstResponder();
    }
    delegate->allowReturn = true;
    field->becomeFirstResponder();
    // A newline arriving as typed text is treated as the Return key. It ends the editing and is
    // not offered to the delegate as an edit.
    field->insertText("\n");
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(delegate->edits.empty()) << "the return key inserts nothing";
}

TEST_F(Editing, APressPlacesTheCaretAtTheNearestBoundaryAndADragSelects) {
    auto root = UIView::create({0, 0, 400, 100});
    field->setFrame({0, 0, 300, 40});
    root->addSubview(field);
    field->setText("hello" + kFlag + "world");
    ASSERT_TRUE(field->becomeFirstResponder());
    // Finds where an offset is drawn by putting the caret there and laying out, which saves the
    // test from assuming any glyph widths.
    auto xAt = [&](std::size_t offset) {
        field->setSelectedRange({offset, 0});
        field->layoutIfNeeded();
        return field->caretRect().minX();
    };
    // The letters of "hello" end at 5, the flag at 9 and the whole text at 14.
    const CGFloat x1 = xAt(1), x5 = xAt(5), x9 = xAt(9), end = xAt(14);
    ASSERT_LT(x1, x5);
    ASSERT_LT(x5, x9);
    // The focus is given up after measuring, so the first tap has to both focus the field and
    // place the caret.
    field->resignFirstResponder();

    TouchDriver touches{root};
    struct Case {
        CGFloat x;
        std::size_t caret;
    };
    // Points at 0.3 and 0.7 of the flag's width lie on either side of its middle, so the caret
    // goes to 5 or to 9 and not between its units. A tap 30 points past the text gives the last
    // offset, 14.
    const Case cases[] = {
        {1, 0},         {x1 + 1, 1}, {x5 + 1, 5}, {x5 + (x9 - x5) * 0.3, 5}, {x5 + (x9 - x5) * 0.7, 9},
        {end + 30, 14},
    };
    for (const Case& c : cases) {
        touches.tap({c.x, 20});
        EXPECT_TRUE(field->isFirstResponder()) << c.x;
        EXPECT_EQ(field->selectedRange(), (NSRange{c.caret, 0})) << c.x;
    }

    // The press at offset 1 fixes one end of the selection. Dragging to 9 selects {1, 8}, and
    // dragging back past the start of the press, to 0, turns the selection over to {0, 1}.
    touches.begin({x1 + 1, 20});
    touches.move({x9 + 1, 20});
    EXPECT_EQ(field->selectedRange(), (NSRange{1, 8}));
    touches.move({1, 25});
    touches.end();
    EXPECT_EQ(field->selectedRange(), (NSRange{0, 1}));
}

TEST_F(Editing, APressOnAFieldThatIsNotFocusedFocusesItAndPlacesTheCaret) {
    auto root = UIView::create({0, 0, 300, 100});
    root->addSubview(field);
    field->setText("abcdef");
    TouchDriver touches{root};
    touches.begin({1, 20});
    // Checked before the touch ends, so it is the press that focuses the field and places the
    // caret, not the release.
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->selectedRange(), (NSRange{0, 0}));
    touches.end();
    // A single event: the release does not begin editing a second time.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"didBegin"}));
}

TEST_F(Editing, ARangeHasTheRectItsCharactersAreDrawnIn) {
    field->setFrame({0, 0, 300, 40});
    field->setText("hello" + kFlag + "world");
    ASSERT_TRUE(field->becomeFirstResponder());
    // The caret's rect at an offset serves as the measure: a character's rect must reach from the
    // caret before it to the caret after it.
    auto caretAt = [&](std::size_t offset) {
        field->setSelectedRange({offset, 0});
        field->layoutIfNeeded();
        return field->caretRect();
    };
    // h e l l o 🇫🇷 w …: UTF-16 offsets 0 1 2 3 4 5 9.
    for (std::size_t offset : {0u, 4u, 5u, 9u, 13u}) {
        // The flag is the one character here with more than one unit, so the boundary after 5 is
        // 9. Asking for a single unit would cut it.
        std::size_t next = offset == 5 ? 9 : offset + 1;
        CGRect start = caretAt(offset), end = caretAt(next);
        CGRect drawn = field->firstRectForRange({offset, next - offset});
        EXPECT_NEAR(drawn.minX(), start.minX(), 1) << offset;
        EXPECT_NEAR(drawn.maxX(), end.minX(), 1) << offset;
        EXPECT_EQ(drawn.minY(), start.minY()) << offset;
        EXPECT_EQ(drawn.height(), start.height()) << offset;
    }
    EXPECT_TRUE(field->firstRectForRange({3, 0}).isEmpty());
    EXPECT_TRUE(field->firstRectForRange({14, 2}).isEmpty()) << "past the end";

    // A composition drawn in place of the selection moves what follows to where it is drawn.
    field->setSelectedRange({5, 4});
    // On screen three letters stand in for the flag's four units, while text() still has the flag.
    // What follows is drawn one unit earlier: offset 9, the "w", appears at 5 + 3 = 8, and 12 at
    // 11.
    field->setMarkedText("xyz");
    // A second field with the same letters as ordinary text shows where they ought to be.
    auto shown = UIView::create<UITextField>(field->frame());
    shown->setText("helloxyzworld");
    shown->layoutIfNeeded();
    // (Runs of their own are shaped apart: a fraction of a point between them may differ.)
    for (auto [offset, inShown] : {std::pair<std::size_t, std::size_t>{0, 0}, {9, 8}, {12, 11}}) {
        CGRect composed = field->firstRectForRange({offset, 1}),
               plain = shown->firstRectForRange({inShown, 1});
        EXPECT_NEAR(composed.minX(), plain.minX(), 1) << offset;
        EXPECT_NEAR(composed.width(), plain.width(), 1) << offset;
    }
    // Drops the composition, so the next part starts from plain text.
    field->setMarkedText("");

    // Scrolled to the end of a long text, its start lies left of the field.
    field->setText(std::string(80, 'm'));
    field->moveToEnd(false);
    field->layoutIfNeeded();
    // The area text is shown in. The line is wider than this, so with the caret at the end the
    // first character must lie wholly to its left and the last in its right half.
    const CGRect textRect = field->textRectForBounds(field->bounds());
    EXPECT_LT(field->firstRectForRange({0, 1}).maxX(), textRect.minX());
    EXPECT_LE(field->firstRectForRange({79, 1}).maxX(), textRect.maxX());
    EXPECT_GT(field->firstRectForRange({79, 1}).minX(), textRect.midX());
}

TEST_F(Editing, TextWiderThanTheFieldScrollsToKeepTheCaretInSight) {
    field->setFrame({0, 0, 100, 40});
    field->setText(std::string(60, 'm'));
    ASSERT_TRUE(field->becomeFirstResponder());
    const CGRect textRect = field->textRectForBounds(field->bounds());
    // Each reading lays out first, since moving the caret can change how far the text is scrolled.
    auto caretX = [&] {
        field->layoutIfNeeded();
        return field->caretRect().minX();
    };
    EXPECT_GT(caretX(), textRect.midX()) << "the end, where the caret is, shows";
    EXPECT_LE(field->caretRect().maxX(), textRect.maxX());

    field->moveToBeginning(false);
    EXPECT_EQ(caretX(), textRect.minX());
    // The text stays where it is while the caret remains in view, so this step shows as the caret
    // moving right by one character. If the text scrolled with each move, the caret would stay put
    // on screen. The step left from the end below checks the same in the other direction.
    field->moveRight(false);
    CGFloat second = caretX();
    EXPECT_GT(second, textRect.minX());
    EXPECT_LT(second, textRect.midX()) << "moving right from the start needs no scroll";

    field->moveToEnd(false);
    CGFloat atEnd = caretX();
    EXPECT_GT(atEnd, textRect.midX());
    field->moveLeft(false);
    EXPECT_LT(caretX(), atEnd) << "moving left from the end needs no scroll";
}

// Megabytes of words on one line, a character of four bytes now and then.
std::string longLine(std::size_t bytes) {
    std::string line;
    line.reserve(bytes + 16);
    // Adds whole pieces until the size is reached, so a character is not cut, but the line may run
    // a little over. A piece is at most 4 + 2 + 4 = 10 bytes, which the 16 spare bytes reserved
    // above can take. Every fifth piece ends in an emoji instead of a space.
    for (std::size_t i = 0; line.size() < bytes; ++i)
        line += "word" + std::to_string(i % 97) + (i % 5 ? " " : kEmoji);
    return line;
}

TEST_F(Editing, MegabytesPastedAreLaidOutAroundTheCaretAndDrawnOnlyInTheField) {
    // Laid out whole, such a line is wider than Pango can measure and than any surface can hold.
    auto root = UIView::create({0, 0, 300, 100});
    root->setBackgroundColor(UIColor::blueColor());
    field->setFrame({50, 30, 200, 40});
    root->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    const CGRect textRect = field->textRectForBounds(field->bounds());
    const CGRect fieldArea = field->frame();
    // What the window shows: the field's text within the field, the root's colour around it.
    auto expectDrawnInTheField = [&] {
        root->layoutIfNeeded();
        auto pixels = platform::LayerRenderer::renderToBitmap(root->layer(), 1, clock->now());
        int inked = 0;
        for (int y = 0; y < pixels->height(); ++y)
            for (int x = 0; x < pixels->width(); ++x) {
                // Anything that is not exactly the root's blue counts as drawn. Pixels are placed
                // by their centres, so one on the field's border falls clearly on one side. The
                // assertion for the outside stops at the first stray pixel, and leaves this lambda
                // rather than the whole test.
                bool blue = pixels->pixel(x, y) == UIColor::blueColor();
                if (!fieldArea.contains(CGPoint{x + 0.5, y + 0.5}))
                    ASSERT_TRUE(blue) << "drawn outside the field at " << x << ", " << y;
                else
                    inked += !blue;
            }
        EXPECT_GT(inked, 100) << "the text shows";
    };
    for (std::size_t megabytes : {1, 10}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        // Shifting by 20 multiplies by 1,048,576, the bytes in a megabyte here.
        const std::string pasted = longLine(megabytes << 20);
        // Selecting everything makes the paste replace the text of the round before.
        field->selectAll();
        UIPasteboard::generalPasteboard().setString(pasted);
        field->paste();
        ASSERT_EQ(field->text(), pasted);
        root->layoutIfNeeded();
        // Although text() gives all the megabytes back, the layout holds at most laidOutBytes of
        // them.
        EXPECT_LE(field->textLayout().text().size(), UITextField::laidOutBytes);
        EXPECT_GT(field->caretRect().minX(), textRect.midX()) << "the end, where the caret is, shows";
        EXPECT_LE(field->caretRect().maxX(), textRect.maxX());
        expectDrawnInTheField();

        // Typing at the end must add its one byte to the whole text, not just to the part laid
        // out, and the caret must count its offset from the start of the whole text.
        field->insertText("!");
        EXPECT_EQ(field->text().size(), pasted.size() + 1);
        EXPECT_EQ(field->text().back(), '!');
        EXPECT_EQ(field->selectedRange(), (NSRange{utf16Length(field->text()), 0}));
        root->layoutIfNeeded();
        EXPECT_LE(field->caretRect().maxX(), textRect.maxX());

        field->moveToBeginning(false);
        root->layoutIfNeeded();
        // The laid-out part has to move with the caret: at the beginning of the text it starts at
        // 0 again.
        EXPECT_EQ(field->laidOutFrom(), 0u);
        EXPECT_EQ(field->caretRect().minX(), textRect.minX());
        expectDrawnInTheField();
    }
    // Ended, the field shows its text's start.
    field->moveToEnd(false);
    // The caret was left at the end, so the laid-out part has to return to the start when the
    // editing ends, not stay where the caret was.
    field->resignFirstResponder();
    root->layoutIfNeeded();
    EXPECT_EQ(field->laidOutFrom(), 0u);
}

TEST_F(Editing, TheCaretKeepsItsPlaceAsItStepsIntoAnotherPartOfALongLine) {
    field->setFrame({0, 0, 200, 40});
    // Two layouts' worth of bytes, in characters of four.
    std::string line;
    while (line.size() < 2 * UITextField::laidOutBytes)
        line += kEmoji;
    field->setText(line);
    ASSERT_TRUE(field->becomeFirstResponder());
    const CGRect textRect = field->textRectForBounds(field->bounds());
    auto caretX = [&] {
        field->layoutIfNeeded();
        return field->caretRect().minX();
    };
    // The width of one character, as a step from the start shows it.
    field->moveToBeginning(false);
    CGFloat start = caretX();
    field->moveRight(false);
    const CGFloat step = caretX() - start;
    // A width of 0 would make the bounds in the loop below meaningless.
    ASSERT_GT(step, 0);

    // Step by step from the end to the start: the caret moves a character at a time (or stays,
    // held at the field's edge), whichever part of the line is laid out.
    field->moveToEnd(false);
    CGFloat x = caretX();
    // Counts the parts seen so far, beginning with the one at the end of the line.
    std::size_t parts = 1, from = field->laidOutFrom();
    // One step per emoji, so the last step arrives at the start of the line exactly.
    for (std::size_t i = 0; i < line.size() / kEmoji.size(); ++i) {
        field->moveLeft(false);
        CGFloat next = caretX();
        // A step left may not move the caret to the right, apart from rounding, nor further left
        // than one character and a point. When another part is laid out, the scroll has to be set
        // so that the caret stays where it was on screen; otherwise it would jump here.
        ASSERT_LE(next, x + 0.01) << "after " << i + 1 << " steps";
        ASSERT_GE(next, x - step - 1) << "after " << i + 1 << " steps";
        ASSERT_GE(next, textRect.minX());
        x = next;
        if (field->laidOutFrom() != from) ++parts, from = field->laidOutFrom();
    }
    EXPECT_EQ(field->selectedRange(), (NSRange{0, 0}));
    EXPECT_EQ(x, textRect.minX());
    // Guards the test itself: more than two parts means that the loop crossed from one part to
    // another at least twice, which is where a jump could happen.
    EXPECT_GT(parts, 2u) << "the line was laid out in parts";
}

TEST_F(Editing, TheCaretBlinksAndABlinkRedrawsOnlyTheCaret) {
    auto root = UIView::create({0, 0, 300, 100});
    root->addSubview(field);
    std::vector<CGRect> damage;
    root->layer().setDamageHandler(
        [&](const CGRect& rect, const CALayer&, CALayer::DamageCause) { damage.push_back(rect); });
    const CALayer& caret = field->caretLayer();
    EXPECT_TRUE(caret.isHidden());

    field->becomeFirstResponder();
    root->layoutIfNeeded();
    ASSERT_FALSE(caret.isHidden());
    // The caret is a layer of its own. Its place in root coordinates has to agree with the rect
    // the field reports.
    EXPECT_EQ(caret.convertRectToRoot(caret.bounds()),
              field->convertRectToView(field->caretRect(), root.get()));
    const CGRect caretArea = caret.convertRectToRoot(caret.visualBounds());

    // The blink is evaluated from the clock when a frame is drawn: the only area a frame must
    // redraw for it is the caret's.
    auto shownOpacity = [&] { return caret.presentationValue("opacity", clock->now()); };
    platform::LayerRenderer renderer;
    platform::DamageTracker frames(root->bounds());
    struct Step {
        double after;
        double opacity;
    };
    // Focusing and the first layout have caused damage of their own. It is dropped, so that the
    // check after the loop sees the blink alone.
    damage.clear();
    // The times add up to 0.45, 0.55, 1.05 and 1.55 s, where the caret must be on, off, on and
    // off. The first two lie on either side of a change, so the switch is sudden and not a fade.
    for (Step step : {Step{0.45, 1}, Step{0.1, 0}, Step{0.5, 1}, Step{0.5, 0}}) {
        advance(step.after);
        EXPECT_EQ(shownOpacity(), step.opacity) << clock->now();
        // All four frames add to the same tracker, and the check below covers them together.
        renderer.addAnimationDamage(renderer.scan(root->layer(), clock->now()), frames);
    }
    EXPECT_TRUE(damage.empty()) << "nothing but the animation changes";
    auto redrawn = frames.take();
    ASSERT_FALSE(redrawn.empty());
    for (const CGRect& rect : redrawn)
        EXPECT_EQ(rect, caretArea.intersection(root->bounds()));

    field->insertText("x"); // typing holds the caret solid for a blink's length
    root->layoutIfNeeded();
    EXPECT_EQ(shownOpacity(), 1);
    // The samples lie 0.05 s before and after the end of the interval, counted from the typing and
    // not from the old blink: still solid at the first, off at the second.
    advance(UITextField::caretBlinkInterval - 0.05);
    EXPECT_EQ(shownOpacity(), 1);
    advance(0.1);
    EXPECT_EQ(shownOpacity(), 0);

    field->selectAll(); // a selection shows no caret, and nothing blinks
    root->layoutIfNeeded();
    EXPECT_TRUE(caret.isHidden());
    // With the animation still attached, a hidden caret would go on asking for frames.
    EXPECT_TRUE(caret.animationKeys().empty());

    field->resignFirstResponder();
    root->layoutIfNeeded();
    EXPECT_TRUE(caret.isHidden());
}

TEST_F(Editing, CaretAndSelectionTakeTheTintColour) {
    auto root = UIView::create({0, 0, 200, 40});
    root->setBackgroundColor(UIColor::whiteColor());
    root->addSubview(field);
    // Set on the root, so the caret has to take it by inheritance. The field's own tint below must
    // then win over it.
    root->setTintColor(UIColor::blueColor());
    field->setText("MMMM");
    field->becomeFirstResponder();
    root->layoutIfNeeded();
    EXPECT_EQ(field->caretLayer().backgroundColor(), UIColor::blueColor());
    field->setTintColor(UIColor::lightGrayColor());
    root->layoutIfNeeded();
    EXPECT_EQ(field->caretLayer().backgroundColor(), UIColor::lightGrayColor());
    // The caret's rect is in the field's coordinates and the pixel is read in root's. The two
    // agree as long as the field sits at root's origin.
    CGPoint caretMiddle = field->caretRect().center();
    UIColor drawn = platform::LayerRenderer::renderToBitmap(root->layer(), 1, 0)
                        ->pixel(static_cast<int>(caretMiddle.x), static_cast<int>(caretMiddle.y));
    EXPECT_NEAR(drawn.red, UIColor::lightGrayColor().red, 0.02) << "the caret layer is drawn";
    EXPECT_NEAR(drawn.blue, UIColor::lightGrayColor().blue, 0.02);

    field->setTintColor(UIColor::blueColor());
    field->selectAll();
    auto bitmap = platform::LayerRenderer::renderToBitmap(root->layer(), 1, 0);
    // The top of the line box, above the capitals: only the translucent selection covers it.
    CGFloat top = field->textRectForBounds(field->bounds()).midY() - field->font().lineHeight() / 2;
    UIColor pixel = bitmap->pixel(4, static_cast<int>(std::ceil(top)) + 1);
    // Blue laid over white leaves the blue channel full and lowers red and green equally. Red
    // would be 1 with no selection drawn and 0 under an opaque one, so a value between 0.4 and 0.9
    // shows that the tint is there and lets the white through.
    EXPECT_NEAR(pixel.red, pixel.green, 0.02);
    EXPECT_LT(pixel.red, 0.9) << "tinted";
    EXPECT_GT(pixel.red, 0.4) << "see-through";
    EXPECT_NEAR(pixel.blue, 1, 0.02);
}

TEST_F(Editing, AnInputMethodsCompositionShowsWithoutBeingText) {
    start("ab", {1, 0});
    field->becomeFirstResponder();
    field->layoutIfNeeded();
    // The caret's place before composing, to compare with while the marked text is shown and after
    // it is gone.
    CGFloat before = field->caretRect().minX();
    field->setMarkedText("nihao");
    field->layoutIfNeeded();
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(field->markedText(), "nihao");
    EXPECT_GT(field->caretRect().minX(), before) << "the caret follows the composition";
    EXPECT_TRUE(delegate->edits.empty());

    // Empty marked text cancels the composition. The caret must return to exactly where it was,
    // with the delegate still not asked.
    field->setMarkedText("");
    field->layoutIfNeeded();
    EXPECT_EQ(field->caretRect().minX(), before);

    field->setMarkedText("ni");
    field->moveRight(false); // moving away abandons the composition
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_TRUE(delegate->edits.empty());
}

} // namespace
