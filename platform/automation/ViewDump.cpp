/*
 * Writes what is on screen as JSON, one object to a line, put together by hand. dumpViewTree
 * starts at the top screen's view, dumpView goes down through the subviews with each parent
 * written before its children, and a line for the tab bar follows when the window's root is a tab
 * bar controller. Names and texts pass through jsonQuoted, which keeps a line break inside a text
 * from splitting its object over two lines.
 */
#include "platform/automation/ViewDump.h"

#include "platform/automation/ViewQuery.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITabBarItem.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace platform {

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    // Reading the bytes as unsigned matters: as negative chars, UTF-8 bytes from 0x80 up would
    // pass the control character test below. They are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string imageDescription(const std::shared_ptr<UIImage>& image) {
    if (!image) return "";
    if (!image->assetName().empty()) return image->assetName();
    std::string text;
    // The pieces are joined with no separator, so "A" and "B" give "AB".
    for (auto& piece : image->drawnTexts())
        text += piece;
    return text;
}

namespace {

std::string number(double value) {
    char buffer[32];
    // Six significant digits with no trailing zeros: 44.0 prints as 44. Rounding residue such as
    // -1e-17, and negative zero, print as 0.
    std::snprintf(buffer, sizeof buffer, "%g", std::abs(value) < 1e-9 ? 0.0 : value);
    return buffer;
}

void dumpView(const std::string& screen, const UIView& view, std::ostream& out) {
    CGRect frame = frameInWindow(view);
    out << "{\"screen\":" << jsonQuoted(screen) << ",\"view\":" << jsonQuoted(view.className());
    if (!view.outletName().empty()) out << ",\"outlet\":" << jsonQuoted(view.outletName());
    auto actions = actionSelectors(view);
    if (!actions.empty()) {
        out << ",\"actions\":[";
        for (size_t i = 0; i < actions.size(); ++i)
            out << (i ? "," : "") << jsonQuoted(actions[i]);
        out << "]";
    }
    out << ",\"tag\":" << view.tag();
    // A label without text still gets an empty "text"; the key is left out only for views that
    // aren't labels, buttons or fields.
    if (auto text = displayedText(view)) out << ",\"text\":" << jsonQuoted(*text);
    out << ",\"hidden\":" << (view.isHidden() ? "true" : "false");
    out << ",\"frame\":[" << number(frame.origin.x) << "," << number(frame.origin.y) << ","
        << number(frame.size.width) << "," << number(frame.size.height) << "]}\n";
    // Subviews of a hidden view are written as well.
    for (auto& subview : view.subviews())
        dumpView(screen, *subview, out);
}

} // namespace

void dumpViewTree(UIWindow& window, std::ostream& out) {
    auto screen = window.topViewController();
    if (screen) dumpView(screen->className(), *screen->view(), out);
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(window.rootViewController());
    if (!tabs) return;
    out << "{\"tabBar\":{\"selectedIndex\":" << tabs->selectedIndex() << ",\"items\":[";
    auto controllers = tabs->viewControllers();
    for (size_t i = 0; i < controllers.size(); ++i) {
        auto item = controllers[i]->tabBarItem();
        out << (i ? "," : "") << "{\"normal\":" << jsonQuoted(imageDescription(item->image()))
            << ",\"selected\":" << jsonQuoted(imageDescription(item->selectedImage())) << "}";
    }
    out << "]}}\n";
}

} // namespace platform
