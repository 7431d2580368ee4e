/*
 * Drives the add-cash flow headless, from the sheet of presets through the loader to the success
 * screen and back to a refreshed home. The tests tap controls and move the host's clock by hand,
 * so each check falls at a known point of a delay or a movement. The balance in the app object
 * rises as soon as a preset is tapped, while home's row and tab icon follow only when the
 * completion handed along the flow runs. Whether home() is still the same object is therefore how
 * the tests tell that the tabs were rebuilt.
 */
#include "ScreenFixture.h"
#include "amount/amount_text.h"
#include "platform/automation/ViewDump.h"
#include "screens/addcash/AddCashSuccessVC.h"
#include "screens/addcash/AddCashVC.h"
#include "screens/addcash/AddLoaderVC.h"
#include "screens/addcash/CustomAddCashVC.h"
#include "screens/home/CellHome.h"
#include "screens/screen_support.h"
#include "viewkit/shake.h"

#include <ostream>

namespace {

class AddCash : public ScreenFixture {
protected:
    // Taps a preset, lets the loader spin and the success screen move in.
    void addPreset(long tag) {
        tap("btnAmmountAction:", tag);
        // The success screen is presented only once this delay has run out, so the movement left
        // to finish is the one that starts then.
        host.advance(AddLoaderVC::resultDelay);
        finishMoving();
    }
    std::string homeBalanceRow() {
        auto table = home()->uitable.lock();
        auto cell = std::dynamic_pointer_cast<CellHome>(table->cellForRowAtIndexPath({0, 0}));
        return cell->labelBalance.lock()->text().value_or("<none>");
    }
    // A tab item keeps separate images for its two states, so a refresh has to be checked on both.
    std::string homeIcon(bool selected) {
        auto item = home()->tabBarItem();
        return platform::imageDescription(selected ? item->selectedImage() : item->image());
    }
};

// Each preset tag, and tags that name no preset.
struct PresetCase {
    long tag;
    // What the tap adds to the balance, not the balance after it; 0 where the tag adds nothing.
    double added;
    // The text handed to the loader. It is not compared for the tag that opens the custom screen.
    const char* loaderText;
    const char* opened;
};

// Found by GoogleTest through argument lookup, so a failing case is reported by its tag and not as
// raw bytes.
void PrintTo(const PresetCase& c, std::ostream* out) {
    *out << "tag " << c.tag;
}

class Presets : public AddCash, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Presets, RaiseTheBalanceAtOnceAndOpenTheirScreen) {
    const PresetCase& c = GetParam();
    // Starting above zero tells adding from assigning: tag 0 must give 11.5, not 10. These sums
    // are exact in binary, so plain equality will do.
    app().ammount = 1.5;
    openAddCash();
    auto sheet = topAs<AddCashVC>();
    ASSERT_TRUE(sheet);
    // A button made by hand can carry any tag, so 6 and -1 are tried without a control on the
    // sheet that has them.
    auto button = std::make_shared<UIButton>();
    button->setTag(c.tag);
    sheet->btnAmmountAction(button);

    // Checked before the movement is finished, because the action itself must raise the balance,
    // not the loader's end.
    EXPECT_EQ(app().ammount, 1.5 + c.added);
    finishMoving();
    auto opened = top();
    EXPECT_EQ(opened->className(), c.opened);
    EXPECT_EQ(opened->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
    if (auto loader = std::dynamic_pointer_cast<AddLoaderVC>(opened)) {
        EXPECT_EQ(loader->ammount, c.loaderText);
        EXPECT_FALSE(loader->isFromCashOut);
        // The completion has to be passed on from screen to screen, since the success screen ends
        // the flow by running it.
        EXPECT_TRUE(loader->completion);
    } else if (auto custom = std::dynamic_pointer_cast<CustomAddCashVC>(opened)) {
        EXPECT_TRUE(custom->completion);
    }
}

// Tag 5 opens the custom screen and adds nothing yet. Tags that name no preset still open the
// loader, with an empty text and an unchanged balance.
INSTANTIATE_TEST_SUITE_P(
    Tags, Presets,
    ::testing::Values(PresetCase{0, 10, "$10", "AddLoaderVC"}, PresetCase{1, 25, "$25", "AddLoaderVC"},
                      PresetCase{2, 50, "$50", "AddLoaderVC"}, PresetCase{3, 100, "$100", "AddLoaderVC"},
                      PresetCase{4, 200, "$200", "AddLoaderVC"}, PresetCase{5, 0, "", "CustomAddCashVC"},
                      PresetCase{6, 0, "", "AddLoaderVC"}, PresetCase{-1, 0, "", "AddLoaderVC"}));

TEST_F(AddCash, APresetThatWouldPassTheLargestAmountIsRefusedWithAShake) {
    // Leaves room for exactly 25: adding 50 would pass the limit, while adding 25 lands on it and
    // must be accepted, so the limit is inclusive.
    app().ammount = largestAmount - 25;
    openAddCash();
    auto sheet = topAs<AddCashVC>();
    auto fifty = control("btnAmmountAction:", 2);
    tap(*fifty);
    finishMoving();
    EXPECT_EQ(app().ammount, largestAmount - 25);
    EXPECT_EQ(top(), sheet);
    EXPECT_TRUE(fifty->layer().animationForKey(shake::key));

    auto twentyFive = control("btnAmmountAction:", 1);
    tap(*twentyFive);
    EXPECT_EQ(app().ammount, largestAmount);
    EXPECT_FALSE(twentyFive->layer().animationForKey(shake::key));
    finishMoving();
    EXPECT_TRUE(topAs<AddLoaderVC>());
}

// The preset cases use buttons made by hand, so this is what ties the tags to the titles a user
// sees. The titles are indexed by tag and must stay in that order.
TEST_F(AddCash, StoryboardButtonsCarryThePresetTags) {
    openAddCash();
    const char* titles[] = {"$10", "$25", "$50", "$100", "$200"};
    for (long tag = 0; tag < 5; ++tag) {
        auto button = std::dynamic_pointer_cast<UIButton>(control("btnAmmountAction:", tag));
        ASSERT_TRUE(button) << tag;
        EXPECT_EQ(button->currentTitle(), titles[tag]);
    }
    EXPECT_TRUE(control("btnAmmountAction:", AddCashVC::customTag));
}

TEST_F(AddCash, LoaderSpinsInTheAccentGreenAndShowsItsResultAtThreeSecondsNotBefore) {
    openAddCash();
    // Read before the tap, as the zero from which both 2.99 and 3.0 are counted.
    double tapped = host.clock().now();
    tap("btnAmmountAction:", 3);
    auto loader = topAs<AddLoaderVC>();
    ASSERT_TRUE(loader);
    auto spinner = loader->spinnerView.lock();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->circleLayer()->lineWidth(), 5.0);
    EXPECT_EQ(spinner->circleLayer()->strokeColor(), accentGreen);

    advanceTo(tapped, 2.99);
    EXPECT_FALSE(loader->presentedViewController());
    advanceTo(tapped, 3.0);
    auto result = std::dynamic_pointer_cast<AddCashSuccessVC>(loader->presentedViewController());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
    EXPECT_EQ(result->ammount, "$100");
    finishMoving();
    EXPECT_EQ(top(), result);
    EXPECT_EQ(result->lblAmmount.lock()->text(), "You added $100 to your Orvalo");
}

// The amount is not tidied: a trailing point stays, and an empty amount leaves two spaces in a
// row.
TEST_F(AddCash, SuccessTextJoinsTheAmountAsItIs) {
    const char* cases[][2] = {
        {"$25", "You added $25 to your Orvalo"},
        {"$12.50", "You added $12.50 to your Orvalo"},
        {"$0.", "You added $0. to your Orvalo"},
        {"", "You added  to your Orvalo"},
    };
    for (auto& c : cases) {
        auto success = instantiateScreen<AddCashSuccessVC>("AddCashSuccessVC");
        success->ammount = c[0];
        success->loadViewIfNeeded();
        EXPECT_EQ(success->lblAmmount.lock()->text(), c[1]);
        // The label is filled while the view loads, so the amount must be set before that; a later
        // change does not reach it.
        success->ammount = "$999";
        EXPECT_EQ(success->lblAmmount.lock()->text(), c[1]) << "the text is built once";
    }
}

TEST_F(AddCash, SuccessAddWithoutCompletionDoesNothing) {
    auto success = instantiateScreen<AddCashSuccessVC>("AddCashSuccessVC");
    app().tabBarController->presentViewController(success, true);
    finishMoving();
    tap("btnAddAction:");
    finishMoving();
    EXPECT_EQ(top(), success);
}

TEST_F(AddCash, AddOnTheSuccessScreenClosesTheWholeStackInOneStepThenRebuildsTheTabs) {
    auto firstHome = home();
    openAddCash();
    // Held weakly, so that the test itself does not keep the sheet alive and the expiry checks at
    // the end mean something.
    std::weak_ptr<UIViewController> sheet = top();
    addPreset(1);
    auto success = topAs<AddCashSuccessVC>();
    ASSERT_TRUE(success);
    std::weak_ptr<UIViewController> loader = success->presentingViewController();
    EXPECT_EQ(app().ammount, 25);
    EXPECT_EQ(homeIcon(false), "Group 9") << "the icon waits for the flow's end";

    tap("btnAddAction:");
    // One movement: the sheet, the loader and the success screen leave together, and nothing
    // is rebuilt before they are gone.
    auto window = host.window();
    // The four are the tab bar's view, the sheet, the loader and the success screen. The tab bar's
    // view stays in place, so the loop leaves it out.
    ASSERT_EQ(window->subviews().size(), 4u);
    EXPECT_EQ(window->subviews().back(), success->view());
    for (auto& leaving : window->subviews()) {
        if (leaving == app().tabBarController->view()) continue;
        EXPECT_FALSE(leaving->layer().animationKeys().empty()) << "a closing screen does not move";
    }
    EXPECT_EQ(home(), firstHome);

    finishMoving();
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    EXPECT_EQ(window->subviews().size(), 1u);
    // The old home is still held here, so the new one cannot have been given the same address and
    // the comparison is reliable.
    EXPECT_NE(home(), firstHome);
    EXPECT_EQ(app().tabBarController->selectedIndex(), 0u);
    EXPECT_EQ(top(), home());
    EXPECT_EQ(homeBalanceRow(), "$25.00");
    EXPECT_EQ(homeIcon(false), "$25");
    EXPECT_EQ(homeIcon(true), "$25");
    EXPECT_EQ(app().ammount, 25);

    // Later dismissal requests and the scheduled call are spent; nothing holds the flow.
    host.advance(5);
    // Five seconds is longer than the loader's delay, so a call still pending would have presented
    // a screen by now.
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    // Taken before the strong pointers are dropped. Those to the success screen and the old home
    // must go first, or the test would be what keeps them alive.
    std::weak_ptr<HomeVC> replacedHome = firstHome;
    success.reset();
    firstHome.reset();
    EXPECT_TRUE(sheet.expired());
    EXPECT_TRUE(loader.expired());
    EXPECT_TRUE(replacedHome.expired());
}

TEST_F(AddCash, ClosingTheSuccessScreenEndsTheFlowAsDoneDoes) {
    auto firstHome = home();
    openAddCash();
    addPreset(1);
    auto success = topAs<AddCashSuccessVC>();
    ASSERT_TRUE(success);

    tap("btnCrossAction:");
    // Every screen of the flow leaves in the one movement, and home shows where the money went.
    auto window = host.window();
    ASSERT_EQ(window->subviews().size(), 4u);
    for (auto& leaving : window->subviews()) {
        if (leaving == app().tabBarController->view()) continue;
        EXPECT_FALSE(leaving->layer().animationKeys().empty()) << "a closing screen does not move";
    }
    finishMoving();
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    EXPECT_NE(home(), firstHome);
    EXPECT_EQ(top(), home());
    EXPECT_EQ(app().ammount, 25);
    EXPECT_EQ(homeBalanceRow(), "$25.00");
    EXPECT_EQ(homeIcon(false), "$25");
    EXPECT_EQ(homeIcon(true), "$25");
}

// Presented straight on the tab bar, the screen has no completion to run, so the close button
// removes it and home stays the same object.
TEST_F(AddCash, ClosingASuccessScreenWithoutAFlowClosesItAlone) {
    auto success = instantiateScreen<AddCashSuccessVC>("AddCashSuccessVC");
    auto firstHome = home();
    app().tabBarController->presentViewController(success, true);
    finishMoving();
    tap("btnCrossAction:");
    finishMoving();
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    EXPECT_EQ(home(), firstHome) << "nothing to refresh";
}

TEST_F(AddCash, BackgroundTapClosesTheSheetButTapsOnItsCardDoNot) {
    openAddCash();
    auto sheet = topAs<AddCashVC>();
    auto root = sheet->view();
    auto card = root->subviews().at(0);
    auto label = findView(card, [](UIView& view) { return dynamic_cast<UILabel*>(&view) != nullptr; });
    ASSERT_TRUE(label);

    // One point is given in the card's own coordinates, the other is the centre of a label inside
    // it, so touches that land on a subview are covered too.
    for (CGPoint onCard : {card->convertPointToView({195, 90}, nullptr), centreInWindow(*label)}) {
        host.tap(onCard);
        finishMoving();
        EXPECT_EQ(top(), sheet);
    }
    double balance = app().ammount;
    // This point is in the root view's coordinates, which puts it on the background.
    host.tap(root->convertPointToView({195, 100}, nullptr));
    finishMoving();
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    EXPECT_EQ(app().ammount, balance);
}

TEST_F(AddCash, CloseAndAddButtonsOfTheSheet) {
    openAddCash();
    auto sheet = topAs<AddCashVC>();
    // Called directly with no sender: on the sheet this action neither closes the screen nor
    // changes the balance.
    sheet->btnAddAction(nullptr);
    finishMoving();
    EXPECT_EQ(top(), sheet);
    EXPECT_EQ(app().ammount, 0);

    auto before = home();
    tap("btnBarAction:");
    finishMoving();
    EXPECT_FALSE(app().tabBarController->presentedViewController());
    EXPECT_EQ(home(), before) << "a close runs no completion";
}

TEST_F(AddCash, SecondTapsWhileScreensMoveAreDropped) {
    auto addCash = control("addCashBtnAction:");
    tap(*addCash);
    tap(*addCash);
    finishMoving();
    EXPECT_FALSE(top()->presentedViewController());
    auto sheet = topAs<AddCashVC>();
    ASSERT_TRUE(sheet);

    // Looked up once and kept, so the later taps aim at the same button although the loader is
    // already the top screen.
    auto preset = control("btnAmmountAction:", 1);
    tap(*preset);
    tap(*preset);
    // Half the duration leaves the movement under way for the third tap. If repeats counted, the
    // balance would be 50 or 75 instead of 25.
    host.advance(platform::TransitionCoordinator::duration / 2);
    tap(*preset);
    EXPECT_EQ(app().ammount, 25);
    finishMoving();
    EXPECT_EQ(app().ammount, 25);
    EXPECT_TRUE(std::dynamic_pointer_cast<AddLoaderVC>(sheet->presentedViewController()));
}

} // namespace
