/*
 * Checks how keys are named, compared and turned into editing commands, with tables that are run
 * through one loop each. A name is read into a UIKey, a key code with modifier bits, and a key is
 * written back as a name in one settled form, so names are followed out and back again. A key
 * equivalent is matched against a pressed key, and a code with its modifiers maps to an editing
 * command or to nothing. The functions are called directly with values, without a view, focus or
 * events.
 */
#include "platform/ui/UIKey.h"
#include "platform/ui/text_keys.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// A printable key has its character as its code, in lower case for letters, so the A key is
// key('a') with or without Shift. The argument should be ASCII: where char is signed, a larger
// byte would be cast from a negative number.
constexpr UIKeyCode key(char c) {
    return static_cast<UIKeyCode>(c);
}

// The modifiers are bits to be joined with |. That gives an int, but since these are constants the
// braced tables below can store it in a uint16_t without a narrowing error.
constexpr std::uint16_t Shift = UIKeyModifierShift;
constexpr std::uint16_t Ctrl = UIKeyModifierControl;
constexpr std::uint16_t Alt = UIKeyModifierAlternate;
constexpr std::uint16_t Super = UIKeyModifierCommand;

TEST(KeyNames, NamesReadAsKeysAndAreWrittenBackTheSameWay) {
    struct Case {
        const char* name;
        UIKeyCode code;
        std::uint16_t modifiers;
        const char* written; // the name nameOfKey gives for that key
    };
    // Where name and written differ, several spellings lead to one key. Both "a" and "A" read as
    // the code 'a' without Shift and are written "A", since a capital in a name does not ask for
    // Shift.
    const Case cases[] = {
        // The names flows document.
        {"Left", UIKeyCode::LeftArrow, 0, "Left"},
        {"Shift+Left", UIKeyCode::LeftArrow, Shift, "Shift+Left"},
        {"Shift+Right", UIKeyCode::RightArrow, Shift, "Shift+Right"},
        {"Home", UIKeyCode::Home, 0, "Home"},
        {"End", UIKeyCode::End, 0, "End"},
        {"Backspace", UIKeyCode::Backspace, 0, "Backspace"},
        {"Delete", UIKeyCode::DeleteForward, 0, "Delete"},
        {"Return", UIKeyCode::Return, 0, "Return"},
        {"Escape", UIKeyCode::Escape, 0, "Escape"},
        {"Tab", UIKeyCode::Tab, 0, "Tab"},
        {"Shift+Tab", UIKeyCode::Tab, Shift, "Shift+Tab"},
        {"Ctrl+A", key('a'), Ctrl, "Ctrl+A"},
        {"Ctrl+C", key('c'), Ctrl, "Ctrl+C"},
        {"Ctrl+X", key('x'), Ctrl, "Ctrl+X"},
        {"Ctrl+V", key('v'), Ctrl, "Ctrl+V"},
        {"0", key('0'), 0, "0"},
        {"5", key('5'), 0, "5"},
        {"9", key('9'), 0, "9"},
        {".", key('.'), 0, "."},
        // Key names in any case; letters mean their key whatever their case.
        {"backspace", UIKeyCode::Backspace, 0, "Backspace"},
        {"PAGEDOWN", UIKeyCode::PageDown, 0, "PageDown"},
        {"keypad enter", UIKeyCode::KeypadEnter, 0, "Keypad Enter"},
        {"a", key('a'), 0, "A"},
        {"A", key('a'), 0, "A"},
        {"Ctrl+c", key('c'), Ctrl, "Ctrl+C"},
        {"f12", UIKeyCode::F12, 0, "F12"},
        // The other named keys.
        {"Keypad 0", UIKeyCode::Keypad0, 0, "Keypad 0"},
        {"Keypad 5", UIKeyCode::Keypad5, 0, "Keypad 5"},
        {"Keypad 9", UIKeyCode::Keypad9, 0, "Keypad 9"},
        {"Keypad .", UIKeyCode::KeypadDecimal, 0, "Keypad ."},
        {"Up", UIKeyCode::UpArrow, 0, "Up"},
        {"Down", UIKeyCode::DownArrow, 0, "Down"},
        {"PageUp", UIKeyCode::PageUp, 0, "PageUp"},
        {"Insert", UIKeyCode::Insert, 0, "Insert"},
        {"Space", key(' '), 0, "Space"},
        {" ", key(' '), 0, "Space"},
        {"F1", UIKeyCode::F1, 0, "F1"},
        // Printable characters name their own key; "+" is a key as well as the separator.
        {",", key(','), 0, ","},
        {"-", key('-'), 0, "-"},
        {"~", key('~'), 0, "~"},
        {"+", key('+'), 0, "+"},
        {"Shift++", key('+'), Shift, "Shift++"},
        // Modifiers, written Ctrl, Alt, Shift whatever order they came in.
        {"Control+V", key('v'), Ctrl, "Ctrl+V"},
        {"Alt+Left", UIKeyCode::LeftArrow, Alt, "Alt+Left"},
        {"Shift+Ctrl+Home", UIKeyCode::Home, Shift | Ctrl, "Ctrl+Shift+Home"},
        {"Shift+Alt+Ctrl+Z", key('z'), Shift | Alt | Ctrl, "Ctrl+Alt+Shift+Z"},
    };
    for (const Case& c : cases) {
        auto read = keyNamed(c.name);
        // Has to stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(*read, (UIKey{c.code, c.modifiers})) << c.name;
        std::string written = nameOfKey(*read);
        EXPECT_EQ(written, c.written) << c.name;
        // The settled form has to read as the same key even where it is not the name that went in.
        // "Shift+Ctrl+Home" is written "Ctrl+Shift+Home", and that must still carry both
        // modifiers.
        EXPECT_EQ(keyNamed(written), read) << written;
    }
}

TEST(KeyNames, NamesNoKeyHasGiveNothing) {
    // Many of these are near misses: a modifier with no key after it, a number one past the last
    // (F13, Keypad 10), a trailing space. "Ctrl++A" fails although "Shift++" is a key, because
    // what follows the modifier and its separator is "+A", which names nothing.
    const char* const names[] = {"",        "Nope",      "Hyper+A", "Ctrl+",     "Shift+",
                                 "+A",      "Ctrl+Nope", "Keypad",  "Keypad 10", "F13",
                                 "Unknown", "é",         "\t",      "Left ",     "Ctrl++A"};
    for (const char* name : names)
        EXPECT_FALSE(keyNamed(name)) << '"' << name << '"';
}

TEST(KeyNames, KeysWithoutANameOfTheirOwn) {
    // Writing gives text for a key without a name too, and keeps its modifiers in front. It does
    // not work backwards: reading "Unknown" gives nothing, as the test above checks.
    EXPECT_EQ(nameOfKey({UIKeyCode::Unidentified}), "Unknown");
    EXPECT_EQ(nameOfKey({static_cast<UIKeyCode>(0xe9), Ctrl}), "Ctrl+Unknown");
}

TEST(Keys, CharactersAndKeyEquivalents) {
    struct Case {
        // The call is made on the pressed key, with the equivalent as its argument. A key given
        // without modifiers here has none.
        UIKey pressed;
        UIKey equivalent;
        bool triggers;
    };
    // The keypad rule holds in both directions for digits, as the second and third rows show. A
    // modifier held down that the equivalent does not have prevents the match, so Ctrl+5 does not
    // trigger 5.
    const Case cases[] = {
        {{key('5')}, {key('5')}, true},
        {{UIKeyCode::Keypad5}, {key('5')}, true}, // the keypad's digits stand for the main ones
        {{key('5')}, {UIKeyCode::Keypad5}, true},
        {{UIKeyCode::KeypadDecimal}, {key('.')}, true},
        {{UIKeyCode::KeypadEnter}, {UIKeyCode::Return}, true},
        {{UIKeyCode::Backspace}, {UIKeyCode::Backspace}, true},
        {{key('5'), Ctrl}, {key('5')}, false}, // modifiers must match
        {{key('5'), Shift}, {key('5')}, false},
        {{key('6')}, {key('5')}, false},
        {{UIKeyCode::DeleteForward}, {UIKeyCode::Backspace}, false},
        {{key(',')}, {key('.')}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pressed.triggers(c.equivalent), c.triggers)
            << nameOfKey(c.pressed) << " for " << nameOfKey(c.equivalent);
    // A keypad digit gives the same character as the main key. Tab has a code but no character,
    // which is why the result is optional.
    EXPECT_EQ(UIKey{UIKeyCode::Keypad7}.character(), '7');
    EXPECT_EQ(UIKey{key('x')}.character(), 'x');
    EXPECT_EQ(UIKey{UIKeyCode::Tab}.character(), std::nullopt);
}

TEST(TextKeys, KeysAndModifiersMapToTheFieldsEditingCommands) {
    using Command = UITextEditingCommand;
    struct Case {
        UIKeyCode code;
        std::uint16_t modifiers;
        // Empty where the key is not an editing command.
        std::optional<Command> command;
    };
    // Modifiers are matched as a whole. Ctrl+V pastes, but adding Shift or Super to it gives
    // nothing, and Shift+Backspace does not count as Backspace. The arrows, Home and End take
    // Shift because those combinations have commands of their own, which extend the selection
    // where the plain keys move the caret.
    const Case cases[] = {
        {UIKeyCode::LeftArrow, 0, Command::MoveLeft},
        {UIKeyCode::RightArrow, 0, Command::MoveRight},
        {UIKeyCode::LeftArrow, Shift, Command::ExtendLeft},
        {UIKeyCode::RightArrow, Shift, Command::ExtendRight},
        {UIKeyCode::Home, 0, Command::MoveToBeginning},
        {UIKeyCode::End, 0, Command::MoveToEnd},
        {UIKeyCode::Home, Shift, Command::ExtendToBeginning},
        {UIKeyCode::End, Shift, Command::ExtendToEnd},
        {UIKeyCode::Backspace, 0, Command::DeleteBackward},
        {UIKeyCode::DeleteForward, 0, Command::DeleteForward},
        {key('a'), Ctrl, Command::SelectAll},
        {key('c'), Ctrl, Command::Copy},
        {key('x'), Ctrl, Command::Cut},
        {key('v'), Ctrl, Command::Paste},
        {UIKeyCode::Return, 0, Command::Return},
        {UIKeyCode::KeypadEnter, 0, Command::Return},
        // Typed text comes as text input, and unbound combinations do nothing.
        {key('a'), 0, std::nullopt},
        {key('v'), 0, std::nullopt},
        {UIKeyCode::LeftArrow, Ctrl, std::nullopt},
        {UIKeyCode::LeftArrow, Alt, std::nullopt},
        {UIKeyCode::LeftArrow, Shift | Alt, std::nullopt},
        {key('v'), Ctrl | Shift, std::nullopt},
        {key('v'), Ctrl | Super, std::nullopt},
        {key('a'), Super, std::nullopt},
        {UIKeyCode::Backspace, Shift, std::nullopt},
        {key('q'), Ctrl, std::nullopt},
        {UIKeyCode::Tab, 0, std::nullopt},
        {UIKeyCode::Escape, 0, std::nullopt},
    };
    // An empty optional equals only another empty one, so this one check covers bound and unbound
    // keys alike.
    for (const Case& c : cases)
        EXPECT_EQ(editingCommandForKey({c.code, c.modifiers}), c.command) << nameOfKey({c.code, c.modifiers});
}

} // namespace
