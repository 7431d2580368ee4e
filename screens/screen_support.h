#pragma once

// What the money-flow screens do alike: create a screen from the storyboard "Main", reach a
// connected outlet, dequeue a cell, read an action's sender and show a tinted icon. A screen or
// cell of the wrong class or a missing outlet is a programming error and stops the process,
// naming the resource file and line that made the object at fault.

#include "app/AppDelegate.h"
#include "platform/foundation/Fatal.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <string_view>

// A new controller of the storyboard's scene with that identifier, or nothing when the scene's
// controller is not a Screen.
template <typename Screen>
std::shared_ptr<Screen> screenWithIdentifier(UIStoryboard& storyboard, std::string_view identifier) {
    return std::dynamic_pointer_cast<Screen>(storyboard.instantiateViewControllerWithIdentifier(identifier));
}

// The same from the storyboard "Main", for a screen the app cannot go on without.
template <typename Screen> std::shared_ptr<Screen> instantiateScreen(std::string_view identifier) {
    UIStoryboard& storyboard = *AppDelegate::shared().storyboardMain;
    auto screen = screenWithIdentifier<Screen>(storyboard, identifier);
    if (!screen)
        platform::fatalAt(storyboard.sceneOrigin(identifier), "the storyboard's '" + std::string(identifier) +
                                                                  "' is not a " +
                                                                  Screen::staticClassInfo().name());
    return screen;
}

// The view in owner's outlet called name.
template <typename View>
std::shared_ptr<View> requiredOutlet(const NSObject& owner, const std::weak_ptr<View>& outlet,
                                     std::string_view name) {
    auto view = outlet.lock();
    if (!view)
        platform::fatalAt(owner.origin(), owner.className() + "." + std::string(name) + " is not connected");
    return view;
}

// A cell for a row of table, of the class the data source needs.
template <typename Cell>
std::shared_ptr<Cell> dequeueCell(UITableView& table, const std::string& identifier,
                                  const NSIndexPath& indexPath) {
    auto dequeued = table.dequeueReusableCellWithIdentifier(identifier, indexPath);
    auto cell = std::dynamic_pointer_cast<Cell>(dequeued);
    if (!cell)
        platform::fatalAt(dequeued->origin(), "the cell '" + identifier + "' is a " + dequeued->className() +
                                                  ", not a " + Cell::staticClassInfo().name());
    return cell;
}

// Whether touches begin on the screen's backdrop: the first touch's view is the screen's root
// view itself, not one of the views laid on it (a card and its controls).
inline bool touchesBeginOnBackdrop(const UIViewController& screen, const UITouchSet& touches) {
    auto root = screen.viewIfLoaded();
    return root && !touches.empty() && touches.front()->view() == root;
}

// The tag of the button that sent an action.
inline long senderTag(const std::shared_ptr<NSObject>& sender) {
    auto view = std::dynamic_pointer_cast<UIView>(sender);
    if (!view) platform::fatal("an action that reads its sender's tag was sent without a view");
    return view->tag();
}

// The loader's spinner stroke and the copy icons.
inline constexpr UIColor accentGreen{14 / 255.0, 180 / 255.0, 72 / 255.0, 1.0};

// Sets the named image on the button for the normal state, drawn wholly in colour whatever the
// file's own colours: the image's coverage only, as a template in the button's tint. A missing
// image leaves the normal state without one.
inline void setTintedImage(UIButton& button, std::string_view imageName, const UIColor& colour) {
    auto image = UIImage::imageNamed(imageName);
    if (!image) {
        button.setImage(nullptr, UIControlStateNormal);
        return;
    }
    button.setTintColor(colour);
    button.setImage(image->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate),
                    UIControlStateNormal);
}

// Puts the named image at the left inside a text field, 10 points in from the edges of a 55 by 40
// point area that shows whether or not the field is being edited, and makes the caret and the
// selection light grey. A missing image leaves the area empty.
inline void setLeftImage(UITextField& field, std::string_view imageName) {
    auto image = std::make_shared<UIImageView>(CGRect{10, 10, 20, 20});
    image->setImage(UIImage::imageNamed(imageName));
    auto area = UIView::create(CGRect{0, 0, 55, 40});
    area->addSubview(image);
    field.setLeftView(area);
    field.setLeftViewMode(UITextFieldViewMode::Always);
    field.setTintColor(UIColor::lightGrayColor());
}
