/*
 * Runs the pay flow in a headless app: keys typed on the amount tab set a price, the pay button
 * presents the contact picker, and paying there puts a message screen on the picker's own stack.
 * The helpers keep no screen of their own but look up the one on top at each call, so a test has
 * to open the picker before it reads the table or chooses a row. Buttons are tapped through
 * hit-testing, while edits of the recipients field and row choices call the picker's delegate
 * methods directly. After an edit or a choice, the list is read back through the data source and
 * compared with names written out here.
 */
#include "ScreenFixture.h"
#include "platform/foundation/random_source.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/text_ranges.h"
#include "screens/pay/CommonCell.h"
#include "screens/pay/DollerVC.h"
#include "screens/pay/MessageVC.h"
#include "screens/pay/PayVC.h"
#include "screens/screen_support.h"
#include "screens/tabs/ClockVC.h"

#include <ostream>
#include <vector>

namespace {

class Pay : public ScreenFixture {
protected:
    void SetUp() override {
        // The base launches the app first; the tab bar controller used below comes from that
        // launch.
        ScreenFixture::SetUp();
        app().tabBarController->setSelectedIndex(2);
        host.settle();
    }
    // Null as soon as another screen is on top, so typed() works only while the amount tab shows.
    std::shared_ptr<DollerVC> dollar() { return topAs<DollerVC>(); }
    std::string typed() { return dollar()->lblAmount.lock()->text().value_or("<none>"); }
    // Each key is the tag of a number button, and 10 is the decimal point: {1, 2, 10, 5} types
    // 12.5.
    void press(const std::vector<long>& keys) {
        for (long key : keys)
            tap("btnNumberActionWithSender:", key);
    }
    // The picker, opened from the dollar tab with an amount typed there.
    std::shared_ptr<PayVC> openPicker(const std::vector<long>& keys = {1, 2}) {
        // The keys add to whatever amount is already typed. The result is null when nothing
        // opened, for instance on a zero amount, so callers assert it before going on.
        press(keys);
        tap("btnPayAction");
        finishMoving();
        return topAs<PayVC>();
    }
    std::shared_ptr<UITableView> table() { return topAs<PayVC>()->tblContact.lock(); }
    // The names the list shows, rows out of sight included, as its data source gives them.
    std::vector<std::string> rows() {
        auto contacts = table();
        contacts->layoutIfNeeded();
        std::vector<std::string> names;
        for (long row = 0; row < contacts->numberOfRowsInSection(0); ++row)
            names.push_back(cell(row)->lblName.lock()->text().value_or("<none>"));
        return names;
    }
    std::shared_ptr<CommonCell> cell(long row) {
        auto picker = topAs<PayVC>();
        // Calls the data source itself rather than asking the table for a visible cell, so the row
        // is filled anew on each call. The random-colour test relies on that.
        return std::dynamic_pointer_cast<CommonCell>(picker->cellForRowAtIndexPath(*table(), {0, row}));
    }
    // An edit as the field offers it to its delegate, then applies it.
    void edit(PayVC& picker, NSRange range, const std::string& replacement) {
        // The delegate is asked while the field still holds the old text, so the picker has to
        // work out the edited text itself. The picker is expected to accept even a range that
        // doesn't fit the text; in that case the field is left as it was.
        auto field = picker.tfTO.lock();
        EXPECT_TRUE(picker.shouldChangeCharactersInRange(*field, range, replacement));
        if (rangeMapsOntoText(field->text(), range))
            field->setText(replacingCharactersInRange(field->text(), range, replacement));
    }
    void type(PayVC& picker, const std::string& text) {
        auto field = picker.tfTO.lock();
        // A zero-length range at the end makes this an append. Positions count UTF-16 units, not
        // bytes: an emoji outside the basic plane takes two units but four bytes of UTF-8.
        edit(picker, {utf16Length(field->text()), 0}, text);
    }
    // The row counts within the list as filtered at that moment, not within the full contact list.
    void choose(PayVC& picker, long row) { picker.didSelectRowAtIndexPath(*table(), {0, row}); }
};

// In the order of the built-in contacts, which filtered lists keep too: "ve" gives Veska before
// Torvel.
const std::vector<std::string> everyone = {"Nilo",   "Veska",   "Corriden", "Isko",
                                           "Torvel", "Emberly", "Saffo",    "Pelisa"};

TEST_F(Pay, PayOpensThePickerOverTheTabBarUnlessTheAmountIsZero) {
    struct Case {
        std::vector<long> keys;
        const char* price; // nullptr: nothing opens
    };
    // Zero is judged by value, not by the text: {0, 10} leaves a zero with a point and opens
    // nothing. In {10, 0, 0, 5} the 5 would be a third fraction digit, so it is refused and the
    // amount stays at zero, while {10, 0, 1, 9} keeps the 1 and opens with one cent.
    const Case cases[] = {
        {{}, nullptr},
        {{0, 10}, nullptr},
        {{1, 2, 10, 5}, "$12.5"},
        {{1, 2, 3, 4}, "$1,234"},
        {{1, 2, 10}, "$12."},
        // A third fraction digit is refused: the price never shows more than cents.
        {{1, 10, 2, 5, 7}, "$1.25"},
        {{10, 0, 0, 5}, nullptr},
        {{10, 0, 1, 9}, "$0.01"},
    };
    for (const Case& c : cases) {
        auto screen = dollar();
        ASSERT_TRUE(screen);
        // The amount screen lives on between cases and keeps what was typed, so each case has to
        // start from zero again.
        screen->lblAmount.lock()->setText("$0");
        press(c.keys);
        tap("btnPayAction");
        finishMoving();
        auto picker = topAs<PayVC>();
        if (!c.price) {
            // Nothing was presented, so the closing steps below are skipped; the cross belongs to
            // the picker.
            EXPECT_FALSE(picker) << typed();
            continue;
        }
        ASSERT_TRUE(picker) << c.price;
        // The typed text travels as it stands, a trailing point included: "$12." isn't tidied to
        // "$12".
        EXPECT_EQ(picker->price, c.price);
        EXPECT_EQ(picker->lblPrice.lock()->text(), c.price);
        EXPECT_EQ(picker->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
        // The picker is the root of a stack of its own, which the message screen later joins. The
        // stack is what gets presented, so its style matters as much as the picker's.
        auto stack = picker->navigationController();
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->viewControllers().front(), picker);
        EXPECT_TRUE(stack->isNavigationBarHidden());
        EXPECT_EQ(stack->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
        EXPECT_EQ(stack->presentingViewController(), app().tabBarController) << "it covers the tab bar";
        tap("btnCrossAction");
        finishMoving();
        // The same instance comes back, not a new amount screen.
        EXPECT_EQ(top(), screen);
        EXPECT_EQ(typed(), c.price) << "the typed amount stays after the picker closes";
    }
}

TEST_F(Pay, TheDollarTabStartsAtZeroUnderAHiddenBarAndKeepsItsAmountUntilARebuild) {
    EXPECT_EQ(typed(), "$0");
    EXPECT_TRUE(dollar()->navigationController()->isNavigationBarHidden());
    press({4, 2});
    // Switching tabs keeps the screen object and its label. The rebuild further down replaces it,
    // and has to leave the amount tab on top, because typed() reads whatever screen is there.
    app().tabBarController->setSelectedIndex(0);
    app().tabBarController->setSelectedIndex(2);
    EXPECT_EQ(typed(), "$42");
    app().setupTabBar(0);
    host.settle();
    EXPECT_EQ(typed(), "$0");
}

TEST_F(Pay, PickerStartsWithEveryContactAndNoResultViewHidden) {
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->vweNoResult.lock()->isHidden());
    EXPECT_EQ(picker->arrSearch, builtInContacts());
    EXPECT_EQ(rows(), everyone);
    auto contacts = table();
    EXPECT_EQ(contacts->numberOfSections(), 1);
    for (long row = 0; row < 8; ++row)
        EXPECT_EQ(contacts->rectForRowAtIndexPath({0, row}).height(), 75) << row;
    // Row 1 is Veska, hence the V.
    auto shown = cell(1);
    EXPECT_EQ(shown->lblNumber.lock()->text(), "(897) 345-6567");
    EXPECT_EQ(shown->lblImage.lock()->text(), "V");
    EXPECT_EQ(shown->selectionStyle(), UITableViewCellSelectionStyle::None);
}

struct SearchCase {
    const char* name;
    // The field's text before the edit, the edit's range and what replaces it.
    const char* before;
    // In UTF-16 units, as the field reports it. With "Nilo,Isko" before, {5, 4} replaced by "Pel"
    // gives "Nilo,Pel", and the term is "Pel".
    NSRange range;
    const char* replacement;
    std::vector<std::string> rows;
    const char* candidate; // the candidate row's name when nothing matches
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

// Inherits the app launch from the pay fixture, so each case starts with a new picker and no
// chosen names.
class Search : public Pay, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, ListsWhatTheTermAfterTheLastCommaMatches) {
    const SearchCase& c = GetParam();
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    // Setting the text directly doesn't filter the list. That is why the two ignored edits still
    // expect the whole list even though the field already holds text.
    picker->tfTO.lock()->setText(c.before);
    edit(*picker, c.range, c.replacement);
    EXPECT_EQ(rows(), c.rows);
    EXPECT_TRUE(picker->vweNoResult.lock()->isHidden()) << "the no-result view never shows";
    EXPECT_FALSE(table()->isHidden());
    // Without a match arrData is empty, yet the table still has one row, built from updatedText
    // instead of a contact. It carries the same number as the contact row checked above.
    if (c.candidate) {
        EXPECT_TRUE(picker->arrData.empty());
        EXPECT_EQ(picker->updatedText, c.candidate);
        auto shown = cell(0);
        EXPECT_EQ(shown->lblNumber.lock()->text(), "(897) 345-6567");
    }
}

// The term is what follows the last comma, with its spaces dropped, matched anywhere in a name
// whatever the case. "Nilo, Co rr" gives "Corr", which finds Corriden; "Nilo," gives an empty
// term, which brings back the whole list. For the candidate row the spaces go but the case stays:
// "Z q" becomes "Zq".
INSTANTIATE_TEST_SUITE_P(
    Terms, Search,
    ::testing::Values(
        SearchCase{"ve", "v", {1, 0}, "e", {"Veska", "Torvel"}, nullptr},
        SearchCase{"VE", "V", {1, 0}, "E", {"Veska", "Torvel"}, nullptr},
        SearchCase{"v e", "v ", {2, 0}, "e", {"Veska", "Torvel"}, nullptr},
        SearchCase{"after the last comma", "Nilo,k", {6, 0}, "o", {"Isko"}, nullptr},
        SearchCase{"an empty term", "Nilo", {4, 0}, ",", everyone, nullptr},
        SearchCase{"nothing matches", "z", {1, 0}, "z", {"zz"}, "zz"},
        SearchCase{"a candidate keeps its case but not its spaces", "Z", {1, 0}, " q", {"Zq"}, "Zq"},
        SearchCase{"a pasted text", "", {0, 0}, "Nilo, Co rr", {"Corriden"}, nullptr},
        SearchCase{"a replaced selection", "Nilo,Isko", {5, 4}, "Pel", {"Pelisa"}, nullptr},
        SearchCase{"full case mapping", "", {0, 0}, "EMBERLY", {"Emberly"}, nullptr},
        SearchCase{"a range past the end is ignored", "ve", {5, 1}, "x", everyone, nullptr},
        SearchCase{"a range that splits a surrogate pair is ignored", "a😀", {2, 0}, "x", everyone, nullptr}),
    [](const auto& testInfo) {
        // GoogleTest takes only letters, digits and underscores in a test name, and the names must
        // be unique: "v e" becomes "v_e", distinct from "ve". The cast is needed because isalnum
        // is undefined for negative char values.
        std::string name = testInfo.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(Pay, ChoosingBuildsTheStyledListOfNamesOnce) {
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    // The first choice turns "ve" into "Veska,". Typing "To" then gives "Veska,To", so the term is
    // "To" and row 0 is Torvel. The third choice names Veska again: no second entry is added, but
    // the field is still rewritten, which drops the unfinished "ve".
    type(*picker, "ve");
    choose(*picker, 0); // Veska
    type(*picker, "To");
    choose(*picker, 0); // Torvel
    type(*picker, "ve");
    choose(*picker, 0); // Veska again
    auto field = picker->tfTO.lock();
    EXPECT_EQ(field->text(), "Veska,Torvel,");
    EXPECT_EQ(picker->nameSelected, (std::vector<std::string>{"Veska", "Torvel"}));
    // Built run by run, because equality covers the colours as well as the characters: green for a
    // name, white for the comma after it.
    NSAttributedString expected;
    for (const char* name : {"Veska", "Torvel"}) {
        expected.append(NSAttributedString(name, {UIColor::greenColor(), std::nullopt}));
        expected.append(NSAttributedString(",", {UIColor::whiteColor(), std::nullopt}));
    }
    EXPECT_EQ(field->attributedText(), expected);
    EXPECT_EQ(rows(), everyone) << "every choice brings back the whole list";
    EXPECT_EQ(picker->updatedText, "");
}

TEST_F(Pay, TheCandidateRowCanBeChosenAndClearingTheFieldStartsANewList) {
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    type(*picker, "zz");
    choose(*picker, 0);
    EXPECT_EQ(picker->tfTO.lock()->text(), "zz,");
    EXPECT_EQ(rows(), everyone);

    // Erasing part of the field by hand keeps the chosen names; the next choice rewrites them.
    auto field = picker->tfTO.lock();
    // Removes the comma of "zz,". The field then reads "zz" while nameSelected is unchanged, so
    // the names and the text may differ until the next choice.
    edit(*picker, {2, 1}, "");
    EXPECT_EQ(picker->nameSelected, (std::vector<std::string>{"zz"}));
    // The text becomes "zz,Ni", the term "Ni" leaves Nilo in row 0, and choosing it writes the
    // field from the stored names plus the new one.
    type(*picker, ",Ni");
    choose(*picker, 0);
    EXPECT_EQ(field->text(), "zz,Nilo,");

    // Emptying the whole field is what drops the chosen names. If they stayed, the next choice
    // would give "zz,Nilo,Saffo," instead of "Saffo,".
    edit(*picker, {0, utf16Length(field->text())}, "");
    EXPECT_TRUE(picker->nameSelected.empty());
    type(*picker, "Saf");
    choose(*picker, 0);
    EXPECT_EQ(field->text(), "Saffo,");
}

TEST_F(Pay, MegabytesPastedIntoTheRecipientsShowAsTheCandidateAndTypingGoesOn) {
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    auto field = picker->tfTO.lock();
    // Makes the field the one being edited, so that the window's keys and text reach it.
    tap(*field);
    ASSERT_TRUE(field->isEditing());
    UIWindow& window = *host.window();
    for (std::size_t megabytes : {1, 10}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        // Letters no contact's name holds, so the whole text is the term searched for.
        std::string pasted;
        pasted.reserve(megabytes << 20);
        // Pieces are 3 to 9 bytes long, so the text can end up to 8 bytes past the target size;
        // the checks compare with the string itself, not with a fixed length.
        for (std::size_t i = 0; pasted.size() < (megabytes << 20); ++i)
            pasted += "qx" + std::string(1 + i % 7, 'z');
        // Selecting everything first makes the paste replace the previous round's text instead of
        // adding to it.
        window.sendKey(*platform::keyNamed("Ctrl+A"), host.clock().now());
        UIPasteboard::generalPasteboard().setString(pasted);
        window.sendKey(*platform::keyNamed("Ctrl+V"), host.clock().now());
        host.settle();
        ASSERT_EQ(field->text(), pasted);
        host.render(1);
        host.render(3);
        EXPECT_EQ(cell(0)->lblName.lock()->text(), pasted) << "the candidate row is what was typed";

        // One more letter at the caret, which the paste left at the end, has to land after the
        // megabytes.
        window.sendText("q");
        host.settle();
        host.render(1);
        EXPECT_EQ(field->text(), pasted + "q");
        EXPECT_TRUE(topAs<PayVC>());
    }
    // Chosen, the candidate becomes a name in the field's colours: a styled text of megabytes,
    // drawn from its start once the field no longer edits.
    choose(*picker, 0);
    // At least 10 MB pasted, plus the typed "q" and the comma the choice adds.
    EXPECT_GT(field->text().size(), 10u << 20);
    EXPECT_EQ(field->text().back(), ',');
    field->resignFirstResponder();
    host.settle();
    host.render(1);
    EXPECT_EQ(field->laidOutFrom(), 0u);
}

TEST_F(Pay, MethodButtonsStyleThePressedOneAsChosen) {
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    auto cash = picker->btnCash.lock();
    auto bitcoin = picker->btnBitcoin.lock();
    // Cash is chosen first so that the bitcoin tap has something to undo: cash must fall back to
    // grey with a white title.
    tap("btnCashAction");
    tap("btnBitcoinAction");
    EXPECT_EQ(bitcoin->backgroundColor(), UIColor::greenColor());
    EXPECT_EQ(bitcoin->titleColorForState(UIControlStateNormal), UIColor::blackColor());
    EXPECT_EQ(cash->backgroundColor(), UIColor::lightGrayColor());
    EXPECT_EQ(cash->titleColorForState(UIControlStateNormal), UIColor::whiteColor());
    // Tapping the chosen method again leaves it chosen; the buttons don't toggle.
    tap("btnBitcoinAction");
    EXPECT_EQ(bitcoin->backgroundColor(), UIColor::greenColor());
    tap("btnCashAction");
    EXPECT_EQ(cash->backgroundColor(), UIColor::greenColor());
    EXPECT_EQ(bitcoin->titleColorForState(UIControlStateNormal), UIColor::whiteColor());
}

TEST_F(Pay, InitialsAreUpperCaseFirstCharactersOnRandomOpaqueColours) {
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    // None of these terms matches a contact, so row 0 is the candidate and its initial comes from
    // the typed text. The first character means what a reader sees as one: the flag is two code
    // points but stays whole, and "ß" grows to two letters in upper case.
    const struct {
        const char* term;
        const char* initial;
    } cases[] = {{"ß", "SS"}, {"éa", "É"}, {"🇩🇪x", "🇩🇪"}, {"x", "X"}};
    for (auto& c : cases) {
        picker->tfTO.lock()->setText("");
        type(*picker, c.term);
        EXPECT_EQ(cell(0)->lblImage.lock()->text(), c.initial) << c.term;
    }

    // Each cell() call fills its row and draws a colour, so the rows must be read in the same
    // order for a seed to give the same three colours.
    auto colours = [&] {
        table()->reloadData();
        std::vector<UIColor> out;
        for (long row = 0; row < 3; ++row)
            out.push_back(*cell(row)->lblImage.lock()->backgroundColor());
        return out;
    };
    // The last case left a single candidate row. A lone comma makes the term empty, which brings
    // back the contacts and with them rows 0 to 2.
    picker->tfTO.lock()->setText("");
    type(*picker, ",");
    platform::seedRandomSource(7);
    auto first = colours();
    platform::seedRandomSource(7);
    EXPECT_EQ(colours(), first) << "a seed makes them reproducible";
    // No reseeding before this call, so it goes on from where the random sequence stood.
    EXPECT_NE(colours(), first) << "every fill draws new ones";
    for (const UIColor& colour : first)
        EXPECT_EQ(colour.alpha, 1);
}

TEST_F(Pay, MessageShowsAtTwoSecondsAndBackReturnsToThePickerAsItWas) {
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    type(*picker, "ve");
    choose(*picker, 1); // Torvel
    // Left unfinished on purpose: the half-typed term and its filtered list must outlast both
    // payments.
    type(*picker, "Isk");
    // The second round shows that a new message screen starts with its text hidden and waits the
    // full delay again.
    for (int payment = 0; payment < 2; ++payment) {
        // Read before the tap, so both moments below are measured from the payment and not from
        // the end of the transition.
        double paid = host.clock().now();
        tap("btnPayAction");
        auto message = topAs<MessageVC>();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->navigationController(), picker->navigationController());
        auto indicator = message->indicator.lock();
        auto shown = message->lblMessage.lock();
        advanceTo(paid, MessageVC::revealDelay - 0.01);
        EXPECT_TRUE(shown->isHidden());
        EXPECT_TRUE(indicator->isAnimating());
        // The reveal is due at exactly the delay: 0.01 seconds earlier the text is still hidden.
        advanceTo(paid, MessageVC::revealDelay);
        EXPECT_FALSE(shown->isHidden());
        EXPECT_FALSE(indicator->isAnimating());
        tap("btnCrossAction");
        finishMoving();
        EXPECT_EQ(top(), picker);
    }
    EXPECT_EQ(picker->tfTO.lock()->text(), "Torvel,Isk");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Isko"}));
    EXPECT_EQ(app().ammount, 0) << "paying never touches the balance";
}

TEST_F(Pay, GoingBackDuringTheWaitReturnsAtOnce) {
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    tap("btnPayAction");
    finishMoving();
    // Held weakly, so the test doesn't itself keep the screen alive and expiry shows when the app
    // has let go of it.
    std::weak_ptr<MessageVC> message = topAs<MessageVC>();
    ASSERT_FALSE(message.expired());
    host.advance(0.5);
    tap("btnCrossAction");
    finishMoving();
    EXPECT_EQ(top(), picker);
    EXPECT_FALSE(message.expired()) << "the scheduled reveal holds the screen until it runs";
    // Passes the time of the reveal. It runs on a screen already left, must not disturb the picker
    // on top, and then releases its hold.
    host.advance(MessageVC::revealDelay);
    EXPECT_TRUE(message.expired());
    EXPECT_EQ(top(), picker);
}

TEST_F(Pay, PayingWithNothingChosenStillShowsTheMessageAndTheCrossClosesTheStack) {
    auto picker = openPicker();
    // The amount was typed but no recipient was; paying doesn't depend on one.
    ASSERT_TRUE(picker);
    tap("btnPayAction");
    finishMoving();
    EXPECT_TRUE(topAs<MessageVC>());
    // The first cross goes back from the message to the picker; the second, on the picker,
    // dismisses the whole stack.
    tap("btnCrossAction");
    finishMoving();
    tap("btnCrossAction");
    finishMoving();
    EXPECT_TRUE(topAs<DollerVC>());
    EXPECT_FALSE(app().tabBarController->presentedViewController());
}

TEST_F(Pay, AMissingOutletStopsWithItsName) {
    // Built directly instead of through instantiateScreen, so no outlet is connected. EXPECT_DEATH
    // runs the statement in a child process, which leaves the app of this test alive. The text is
    // a regular expression, in which a point matches any character.
    EXPECT_DEATH(std::make_shared<MessageVC>()->loadViewIfNeeded(), "MessageVC.lblMessage is not connected");
    EXPECT_DEATH(std::make_shared<PayVC>()->loadViewIfNeeded(), "PayVC.lblPrice is not connected");
    EXPECT_DEATH(std::make_shared<DollerVC>()->loadViewIfNeeded(), "DollerVC.lblAmount is not connected");
    EXPECT_DEATH(std::make_shared<ClockVC>()->loadViewIfNeeded(), "ClockVC.tfsearch is not connected");
}

TEST_F(Pay, ActivitySearchFieldCarriesAMagnifierAtItsLeftAlways) {
    app().tabBarController->setSelectedIndex(4);
    host.settle();
    auto clock = topAs<ClockVC>();
    ASSERT_TRUE(clock);
    auto field = clock->tfsearch.lock();
    auto area = field->leftView();
    ASSERT_TRUE(area);
    // The area is wider than the image needs: the 20-point image starts 10 points in and ends at
    // 30, which leaves 25 points before the text.
    EXPECT_EQ(area->frame().size, (CGSize{55, 40}));
    EXPECT_EQ(field->leftViewMode(), UITextFieldViewMode::Always);
    EXPECT_EQ(field->tintColor(), UIColor::lightGrayColor());
    ASSERT_EQ(area->subviews().size(), 1u);
    auto image = std::dynamic_pointer_cast<UIImageView>(area->subviews().front());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frame(), (CGRect{10, 10, 20, 20}));
    EXPECT_EQ(image->image()->assetName(), "Search_inactive");
    // Not editing, editing and not editing again, with a layout pass each time, since the view's
    // visibility could change with the editing state.
    for (bool editing : {false, true, false}) {
        if (editing)
            field->becomeFirstResponder();
        else
            field->resignFirstResponder();
        field->layoutIfNeeded();
        EXPECT_FALSE(area->isHidden()) << "editing " << editing;
    }

    auto missing = std::make_shared<UITextField>(CGRect{0, 0, 200, 44});
    setLeftImage(*missing, "no such image");
    ASSERT_TRUE(missing->leftView());
    EXPECT_EQ(missing->leftView()->frame().size, (CGSize{55, 40})) << "the space stays without an image";
}

} // namespace
