#pragma once

#include <iosfwd>
#include <memory>
#include <string>

class UIImage;
class UIWindow;

namespace platform {

// The top screen's view tree as JSON lines (screen class, view class, outlet name, action
// selectors, tag, text, hidden, frame in window points), then one line for the tab bar
// (selected index and each item's image descriptions).
void dumpViewTree(UIWindow& window, std::ostream& out);

// A named image by its asset name; a drawn one by the texts drawn into it; "" for none.
std::string imageDescription(const std::shared_ptr<UIImage>& image);

std::string jsonQuoted(const std::string& text);

}
