/*
 * Gives googletest cases a text field wired to a recording delegate. The delegate logs the edits
 * it is offered and the editing events it hears, then answers from flags that a test can flip. The
 * printers make failed range and edit comparisons readable. The sample strings are single
 * characters whose UTF-8 byte, UTF-16 unit and character counts all differ, so mixing up the units
 * shows.
 */
#pragma once

#include "platform/ui/UITextField.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

inline void PrintTo(const NSRange& range, std::ostream* out) {
    *out << "{" << range.location << ", " << range.length << "}";
}

struct Edit {
    NSRange range;
    std::string replacement;
    friend bool operator==(const Edit&, const Edit&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Edit& edit) {
    return out << "{" << edit.range.location << "+" << edit.range.length << ", \"" << edit.replacement
               << "\"}";
}

// Records what the field asks and tells, and answers as told.
class RecordingDelegate : public UITextFieldDelegate {
public:
    std::vector<Edit> edits;
    std::vector<std::string> events;
    bool allow = true;
    bool allowBegin = true;
    bool allowReturn = true;

    bool shouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& replacement) override {
        // Logged before answering, so refused edits are recorded too.
        edits.push_back({range, replacement});
        return allow;
    }
    // A refusal leaves no event; tests see it through the field's responder state.
    bool textFieldShouldBeginEditing(UITextField&) override { return allowBegin; }
    void textFieldDidBeginEditing(UITextField&) override { events.push_back("didBegin"); }
    void textFieldDidEndEditing(UITextField&) override { events.push_back("didEnd"); }
    bool textFieldShouldReturn(UITextField&) override {
        events.push_back("shouldReturn");
        return allowReturn;
    }
};

struct Field : ::testing::Test {
    std::shared_ptr<UITextField> field = UIView::create<UITextField>({0, 0, 200, 40});
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    void SetUp() override { field->setDelegate(delegate); }
    // Runs even when a failed ASSERT ends the test body early, so a field left editing still gives
    // up first responder.
    void TearDown() override { field->resignFirstResponder(); }
};

inline const std::string kEmoji = "\xF0\x9F\x98\x80";                // U+1F600, two UTF-16 units
inline const std::string kAcute = "e\xCC\x81";                       // e + U+0301, one character of two units
inline const std::string kFlag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"; // two regional indicators, four units
