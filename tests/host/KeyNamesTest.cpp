/*
 * Checks both directions between key names and key presses: keyPressNamed reads a name into a key
 * code and modifier bits, and keyPressName writes the one spelling for a press. Tables of cases
 * drive the tests. The first reads a name, writes it and reads the result again, so a written name
 * must lead back to the same press. The others cover text that must be refused and presses whose
 * key has no name of its own.
 */
#include "platform/host/key_input.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(KeyNames, NamesReadAsKeysAndAreWrittenBackTheSameWay) {
    // The spelling in name may differ from the one in written: "Control+V" and "Ctrl+V" both come
    // back as "Ctrl+V".
    struct Case {
        const char* name;
        int key;
        std::uint16_t modifiers;
        const char* written; // the name keyPressName gives for that key
    };
    const Case cases[] = {
        // The names flows document.
        {"Left", XK_Left, 0, "Left"},
        {"Shift+Left", XK_Left, KeyShift, "Shift+Left"},
        {"Shift+Right", XK_Right, KeyShift, "Shift+Right"},
        {"Home", XK_Home, 0, "Home"},
        {"End", XK_End, 0, "End"},
        {"Backspace", XK_BackSpace, 0, "Backspace"},
        {"Delete", XK_Delete, 0, "Delete"},
        {"Return", XK_Return, 0, "Return"},
        {"Escape", XK_Escape, 0, "Escape"},
        {"Ctrl+A", XK_a, KeyCtrl, "Ctrl+A"},
        {"Ctrl+C", XK_c, KeyCtrl, "Ctrl+C"},
        {"Ctrl+X", XK_x, KeyCtrl, "Ctrl+X"},
        {"Ctrl+V", XK_v, KeyCtrl, "Ctrl+V"},
        {"0", XK_0, 0, "0"},
        {"5", XK_5, 0, "5"},
        {"9", XK_9, 0, "9"},
        {".", XK_period, 0, "."},
        // Key names in any case; letters mean their key whatever their case.
        {"backspace", XK_BackSpace, 0, "Backspace"},
        {"PAGEDOWN", XK_Page_Down, 0, "PageDown"},
        {"keypad enter", XK_KP_Enter, 0, "Keypad Enter"},
        {"a", XK_a, 0, "A"},
        {"Ctrl+c", XK_c, KeyCtrl, "Ctrl+C"},
        {"f12", XK_F12, 0, "F12"},
        // The other named keys.
        {"Keypad 0", XK_KP_0, 0, "Keypad 0"},
        {"Keypad 5", XK_KP_5, 0, "Keypad 5"},
        {"Keypad 9", XK_KP_9, 0, "Keypad 9"},
        {"Keypad .", XK_KP_Decimal, 0, "Keypad ."},
        {"Up", XK_Up, 0, "Up"},
        {"PageUp", XK_Page_Up, 0, "PageUp"},
        {"Insert", XK_Insert, 0, "Insert"},
        {"Tab", XK_Tab, 0, "Tab"},
        {"Space", XK_space, 0, "Space"},
        {" ", XK_space, 0, "Space"},
        {"F1", XK_F1, 0, "F1"},
        // Printable characters name their own key; "+" is a key as well as the separator.
        {",", XK_comma, 0, ","},
        {"-", XK_minus, 0, "-"},
        {"~", XK_asciitilde, 0, "~"},
        {"+", XK_plus, 0, "+"},
        {"Shift++", XK_plus, KeyShift, "Shift++"},
        // Modifiers, written Ctrl, Alt, Shift whatever order they came in.
        {"Control+V", XK_v, KeyCtrl, "Ctrl+V"},
        {"Alt+Left", XK_Left, KeyAlt, "Alt+Left"},
        {"Shift+Ctrl+Home", XK_Home, KeyShift | KeyCtrl, "Ctrl+Shift+Home"},
        {"Shift+Alt+Ctrl+Z", XK_z, KeyShift | KeyAlt | KeyCtrl, "Ctrl+Alt+Shift+Z"},
    };
    for (const Case& c : cases) {
        auto key = keyPressNamed(c.name);
        // ASSERT leaves the test here, because the lines below dereference key.
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(key->keyCode, c.key) << c.name;
        EXPECT_EQ(key->modifiers, c.modifiers) << c.name;
        // Written from the parsed press, not from the table: "PAGEDOWN" reads as XK_Page_Down, is
        // written "PageDown", and that text must read as XK_Page_Down again.
        std::string written = keyPressName(*key);
        EXPECT_EQ(written, c.written) << c.name;
        auto reread = keyPressNamed(written);
        ASSERT_TRUE(reread) << written;
        EXPECT_EQ(reread->keyCode, key->keyCode) << written;
        EXPECT_EQ(reread->modifiers, key->modifiers) << written;
    }
}

TEST(KeyNames, NamesNoKeyHasGiveNothing) {
    // "Unknown" is here because keyPressName writes it for keys without a name, and that output
    // must not read as a key. "Ctrl++A" differs from the accepted "Shift++" in that more text
    // follows the plus key.
    const char* const names[] = {"", "Nope", "Hyper+A", "Ctrl+", "Shift+", "+A",
                                 "Ctrl+Nope", "Keypad", "Keypad 10", "F13", "Unknown", "é",
                                 "\t", "Left ", "Ctrl++A"};
    for (const char* name : names)
        EXPECT_FALSE(keyPressNamed(name)) << '"' << name << '"';
}

TEST(KeyNames, KeysWithoutANameOfTheirOwn) {
    struct Case {
        KeyPress key;
        const char* written;
    };
    // Modifiers are written even when the key has no name: XK_KP_Multiply with KeyCtrl gives
    // "Ctrl+Unknown".
    const Case cases[] = {
        {{XK_A, 0}, "A"}, // uppercase keysyms read back as the lowercase key
        {{XK_Shift_L, 0}, "Unknown"},
        {{XK_KP_Multiply, KeyCtrl}, "Ctrl+Unknown"},
        {{XK_eacute, 0}, "Unknown"},
        {{0, 0}, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyPressName(c.key), c.written) << c.key.keyCode;
}

} // namespace
