#pragma once

#include "platform/ui/NSRange.h"

#include <string>

class UITextField;

// What a text field asks and tells the object that manages it. Every call has a default, so a
// delegate implements only what it needs.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) {}
    virtual bool textFieldShouldEndEditing(UITextField&) { return true; }
    virtual void textFieldDidEndEditing(UITextField&) {}
    // Asked before each edit; range is in UTF-16 code units of the field's current text.
    virtual bool shouldChangeCharactersInRange(UITextField&, NSRange, const std::string&) { return true; }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
    virtual void textFieldDidChangeSelection(UITextField&) {}
};
