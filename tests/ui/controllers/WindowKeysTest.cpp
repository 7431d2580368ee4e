/*
 * Checks how a window passes key presses, typed text and other input work to the controls of a
 * presented screen. Input sent while a screen moves is held and replayed in order once the
 * movement ends, while input sent at rest acts at once. The tests start a presentation, bring the
 * virtual clock to some point in it, send input, and then read what the screen's buttons and field
 * have collected. Time passes through advance() and finishTransition(), so a press made between
 * two such calls falls at a known moment.
 */
#include "ControllerTest.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"

#include <string>

namespace {

// A screen with buttons whose key equivalents are the digits they stand for, and a field.
class KeysScreen : public UIViewController {
    ORVALO_CLASS(KeysScreen)
public:
    // Digits in the order their actions ran. Tests compare the whole string, so a lost or doubled
    // press shows.
    std::string pressed;
    // Filled by viewDidLoad in the order of its string: index 0 is the 1, index 1 the 5 and index
    // 2 the 7. Empty until the view loads.
    std::vector<std::shared_ptr<UIButton>> keys;
    std::shared_ptr<UITextField> field = UIView::create<UITextField>({20, 100, 300, 44});

    void viewDidLoad() override {
        for (char digit : std::string("157")) {
            auto key = UIView::create<UIButton>({20 + 80.0 * (digit - '0'), 400, 64, 64});
            key->setKeyEquivalent(UIKey{static_cast<UIKeyCode>(digit)});
            key->setTitle(std::string(1, digit), UIControlStateNormal);
            // The action goes by name, so this string must match the one registered for the class
            // below.
            key->addTarget(weakAs<NSObject>(), "digitAction:", UIControlEventTouchUpInside);
            view()->addSubview(key);
            keys.push_back(key);
        }
        view()->addSubview(field);
    }
    // "7" presents another screen of the kind.
    void digitAction(const std::shared_ptr<NSObject>& sender) {
        // Recorded before the check, so the 7 that opens a screen is in pressed too.
        pressed += *std::dynamic_pointer_cast<UIButton>(sender)->currentTitle();
        if (pressed.back() != '7') return;
        next = std::make_shared<KeysScreen>();
        next->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
        presentViewController(next, true);
    }
    // Null until a 7 is pressed; lets a test read what the opened screen received.
    std::shared_ptr<KeysScreen> next;
};

} // namespace

ORVALO_REGISTER_CLASS(KeysScreen, UIViewController) {
    c.action("digitAction:", &KeysScreen::digitAction);
}

namespace {

class WindowKeysTest : public ControllerTest {
protected:
    // Returns as the movement starts, not when it ends, so each test decides how far the
    // transition has got.
    std::shared_ptr<KeysScreen> present() {
        auto keys = std::make_shared<KeysScreen>();
        keys->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
        home->presentViewController(keys, true);
        return keys;
    }
    UIKeyDelivery press(char c, std::uint16_t modifiers = 0) {
        return window->sendKey({static_cast<UIKeyCode>(c), modifiers}, clock->now());
    }
};

TEST_F(WindowKeysTest, AKeyPressesTheButtonWhoseKeyEquivalentItIsWithAVisiblePress) {
    auto keys = present();
    finishTransition();
    EXPECT_EQ(press('5'), UIKeyDelivery::Taken);
    EXPECT_EQ(window->sendKey({UIKeyCode::Keypad1}, 0), UIKeyDelivery::Taken) << "the keypad's 1 is a 1";
    EXPECT_EQ(keys->pressed, "51");
    // The highlight outlasts the sendKey call and goes once pressDuration has passed on the
    // virtual clock.
    EXPECT_TRUE(keys->keys[0]->isHighlighted());
    advance(UIControl::pressDuration);
    EXPECT_FALSE(keys->keys[0]->isHighlighted());

    // Keys without a control, held, with modifiers, or whose control is hidden or disabled.
    EXPECT_EQ(press('3'), UIKeyDelivery::Ignored);
    EXPECT_EQ(press('5', UIKeyModifierControl), UIKeyDelivery::Ignored);
    EXPECT_EQ(window->sendKey({static_cast<UIKeyCode>('5'), 0, true}, 0), UIKeyDelivery::Ignored);
    // Both buttons keep their key equivalents, so it is the control's state that makes the window
    // ignore the key.
    keys->keys[0]->setHidden(true);
    EXPECT_EQ(press('1'), UIKeyDelivery::Ignored);
    keys->keys[1]->setEnabled(false);
    EXPECT_EQ(press('5'), UIKeyDelivery::Ignored);
    EXPECT_EQ(keys->pressed, "51");
}

TEST_F(WindowKeysTest, KeysTypedWhileAScreenSlidesInReachItInOrderOnceItRests) {
    auto keys = present();
    advance(kTransition / 3);
    EXPECT_EQ(press('1'), UIKeyDelivery::Queued);
    EXPECT_EQ(press('5'), UIKeyDelivery::Queued);
    EXPECT_EQ(press('1'), UIKeyDelivery::Queued);
    EXPECT_EQ(keys->pressed, "") << "the screen is still moving";
    finishTransition();
    EXPECT_EQ(keys->pressed, "151");
    EXPECT_EQ(press('5'), UIKeyDelivery::Taken);
    EXPECT_EQ(keys->pressed, "1515");
}

TEST_F(WindowKeysTest, TextTypedDuringATransitionGoesToTheFieldBeingEditedAfterIt) {
    auto keys = present();
    finishTransition();
    ASSERT_TRUE(keys->field->becomeFirstResponder());
    EXPECT_EQ(window->editingField(), keys->field.get());
    EXPECT_TRUE(window->sendText("ab"));
    // A push beneath moves: the window holds what is typed meanwhile.
    home->navigationController()->pushViewController(std::make_shared<UIViewController>(), true);
    ASSERT_FALSE(window->acceptsInput());
    // Replayed in order, the field goes from ab to abc, back to ab, then to abd. A Backspace
    // applied before the c would leave acd.
    EXPECT_TRUE(window->sendText("c"));
    EXPECT_EQ(window->sendKey({UIKeyCode::Backspace}, 0), UIKeyDelivery::Queued);
    EXPECT_TRUE(window->sendText("d"));
    EXPECT_EQ(keys->field->text(), "ab");
    finishTransition();
    EXPECT_EQ(keys->field->text(), "abd");
    // Printable keys in a field are its text's business, not the buttons'.
    EXPECT_EQ(press('5'), UIKeyDelivery::Ignored);
    EXPECT_EQ(keys->pressed, "");
}

// An assistive tool's press of a control waits as a key would, in its place among the keys.
TEST_F(WindowKeysTest, InputWorkDuringATransitionWaitsInOrderWithTheKeys) {
    auto keys = present();
    advance(kTransition / 3);
    // Index 1 is the 5. The view must have loaded by now, or keys would be empty.
    auto pressFive = [five = keys->keys[1]] { five->accessibilityActivate(); };
    EXPECT_EQ(press('1'), UIKeyDelivery::Queued);
    window->performInput(pressFive);
    EXPECT_EQ(press('1'), UIKeyDelivery::Queued);
    EXPECT_EQ(keys->pressed, "") << "the screen is still moving";
    finishTransition();
    // Work run ahead of the held keys would give 511, and work run after them 115.
    EXPECT_EQ(keys->pressed, "151");
    window->performInput(pressFive);
    EXPECT_EQ(keys->pressed, "1515") << "at rest, at once";
}

TEST_F(WindowKeysTest, AHeldKeyThatStartsATransitionHoldsTheKeysAfterItUntilItsEnd) {
    auto first = present();
    advance(kTransition / 2);
    for (char c : std::string("575"))
        EXPECT_EQ(press(c), UIKeyDelivery::Queued);
    // The end of the first movement releases the 5 and the 7, and the 7 starts a second movement.
    // The last 5 must then go on waiting: given to the first screen, whose own 5 button is still
    // there, it would make pressed 575.
    finishTransition();
    EXPECT_EQ(first->pressed, "57") << "the 7 presents the next screen";
    ASSERT_TRUE(first->next);
    EXPECT_EQ(first->next->pressed, "");
    finishTransition();
    EXPECT_EQ(first->next->pressed, "5") << "the last key reaches the screen the 7 opened";
    EXPECT_EQ(first->pressed, "57");
}

} // namespace
