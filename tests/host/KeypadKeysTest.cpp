/*
 * Checks the route from a keyboard key to a button on an on-screen keypad: keypadTagForKey turns a
 * key code into a view tag, and pressKeypadKey presses the button with that tag in a window. A
 * table checks the mapping. The pressing runs in a headless host whose window shows a small screen
 * with three buttons. That screen records the tag of a button whose action arrives, so the tests
 * see the returned result as well as the effect on the controller.
 */
#include "platform/host/HeadlessHost.h"
#include "platform/host/keypad_keys.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

class KeypadScreen : public UIViewController {
    ORVALO_CLASS(KeypadScreen)
public:
    // Tags in the order of the presses. A refused press must leave this unchanged.
    std::vector<long> pressed;
    void btnNumberActionWithSender(const std::shared_ptr<NSObject>& sender) {
        // The sender has to be a UIView, since its tag is what tells the buttons apart.
        pressed.push_back(std::dynamic_pointer_cast<UIView>(sender)->tag());
    }
};

} // namespace

// SetUp passes this same action name to addTarget, so the two strings must stay equal.
ORVALO_REGISTER_CLASS(KeypadScreen, UIViewController) {
    c.action("btnNumberActionWithSender:", &KeypadScreen::btnNumberActionWithSender);
}

namespace {

TEST(KeypadKeys, KeysMapToTheKeypadsTags) {
    struct Case {
        int key;
        // Optional because 0 is a real tag: XK_0 gives 0, while XK_comma gives no tag.
        std::optional<long> tag;
    };
    const Case cases[] = {{XK_0, 0},
                          {XK_7, 7},
                          {XK_9, 9},
                          {XK_KP_0, 0},
                          {XK_KP_5, 5},
                          {XK_KP_9, 9},
                          {XK_period, 10},
                          {XK_KP_Decimal, 10},
                          {XK_BackSpace, 11},
                          {XK_KP_Separator, std::nullopt},
                          {XK_comma, std::nullopt},
                          {XK_slash, std::nullopt}, // just below XK_0
                          {XK_colon, std::nullopt}, // just above XK_9
                          {XK_KP_Enter, std::nullopt},
                          {XK_a, std::nullopt},
                          {XK_Return, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::keypadTagForKey(c.key), c.tag) << c.key;
}

class KeypadOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        host.launch("AppDelegate");
        screen = std::make_shared<KeypadScreen>();
        screen->view()->setFrame(CGRect(0, 0, 390, 844));
        // Tag 3 is left out on purpose of the missing-button check below. The steps of 80 keep the
        // 64-wide buttons apart: x is 420, 820 and 900.
        for (long tag : {5L, 10L, 11L}) {
            auto key = UIView::create<UIButton>(CGRect(20 + 80.0 * tag, 400, 64, 64));
            key->setTag(tag);
            key->addTarget(screen, "btnNumberActionWithSender:", UIControlEventTouchUpInside);
            screen->view()->addSubview(key);
            // The tests index by this order: keys[0] has tag 5, keys[1] tag 10 and keys[2] tag 11.
            keys.push_back(key);
        }
        host.window()->setRootViewController(screen);
        host.settle();
    }

    platform::HeadlessHost host;
    std::shared_ptr<KeypadScreen> screen;
    std::vector<std::shared_ptr<UIButton>> keys;
};

TEST_F(KeypadOnScreen, AKeyPressesTheMatchingButtonWithAVisiblePress) {
    EXPECT_TRUE(platform::pressKeypadKey(*host.window(), 5));
    EXPECT_EQ(screen->pressed, std::vector<long>{5});
    // The highlight outlasts the call and ends as the host's time advances, so it is checked on
    // both sides of the advance.
    EXPECT_TRUE(keys[0]->isHighlighted());
    host.advance(0.2);
    EXPECT_FALSE(keys[0]->isHighlighted());

    EXPECT_TRUE(platform::pressKeypadKey(*host.window(), 11));
    EXPECT_EQ(screen->pressed, (std::vector<long>{5, 11}));
}

TEST_F(KeypadOnScreen, KeysThatAreMissingHiddenOrDisabledDoNothing) {
    EXPECT_FALSE(platform::pressKeypadKey(*host.window(), 3));
    // nullopt is what keypadTagForKey gives for a key outside the keypad, so its result can be
    // passed straight on.
    EXPECT_FALSE(platform::pressKeypadKey(*host.window(), std::nullopt));
    keys[1]->setHidden(true);
    EXPECT_FALSE(platform::pressKeypadKey(*host.window(), 10));
    keys[2]->setEnabled(false);
    EXPECT_FALSE(platform::pressKeypadKey(*host.window(), 11));
    EXPECT_TRUE(screen->pressed.empty());
}

} // namespace
