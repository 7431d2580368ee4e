#pragma once

// Finding views the way flows name them: by outlet name or the action selector of the control
// wired to it (`id`), `tag`, `text`, `class` and `index` (the Nth match in reading order).

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <yaml-cpp/yaml.h>

class UIView;
class UIWindow;

namespace platform {

struct ViewSelector {
    std::optional<std::string> id;
    std::optional<long> tag;
    std::optional<std::string> text;
    std::optional<std::string> className;
    std::optional<int> index;

    std::string describe() const;
};

// A plain string means {text: …}. Keys listed in extraKeys (such as "value") are left for the
// step; any other unknown key is an error.
std::optional<ViewSelector> parseSelector(const YAML::Node& node, const std::vector<std::string>& extraKeys,
                                          std::string& error);

// The text a view shows: a label's text, a button's title, a field's text; nothing otherwise.
std::optional<std::string> displayedText(const UIView& view);
// The action selectors wired to a control, with their colons.
std::vector<std::string> actionSelectors(const UIView& view);

bool matches(const UIView& view, const ViewSelector& selector);
// root and every view under it, in tree order.
std::vector<std::shared_ptr<UIView>> viewsInTree(const std::shared_ptr<UIView>& root);
// Every match under root (root included), in reading order: top to bottom, then left to right,
// then tree order. index, when given, picks one.
std::vector<std::shared_ptr<UIView>> findViews(const std::shared_ptr<UIView>& root,
                                               const ViewSelector& selector);

// UIView::isShown, for the flow runner.
bool isShown(const UIView& view);
// Whether the view is shown and lies at least partly inside the window.
bool isEffectivelyVisible(const UIView& view, const CGRect& windowBounds);
CGRect frameInWindow(const UIView& view);

// Where a finger taps the view: the centre of its part inside the window, when the view is
// shown and the view hit there is the view, one of its descendants or one of its ancestors.
// Otherwise nothing, and why in reason ("… is hidden", "… lands on …").
std::optional<CGPoint> tapPoint(UIWindow& window, const UIView& view, std::string* reason = nullptr);
// A short name for a view in messages: its class, then its outlet or its text.
std::string describeView(const UIView& view);

// The selector as a flow writes it: a quoted text when it names a text alone, else a map.
std::string writtenSelector(const ViewSelector& selector);
// The selector as a map, whatever it names ("{id: …, tag: …}"), as recordings write it.
std::string writtenSelectorMap(const ViewSelector& selector);
// The selector with the fewest keys, then the shortest as written, that finds view alone among
// the views under root (findViews gives it and nothing else); an index comes in only when no keys
// single it out. Nothing when view is not under root.
std::optional<ViewSelector> shortestSelector(const std::shared_ptr<UIView>& root, const UIView& view);
// The view a pointer at point shows, in window points: the front-most, deepest view under root
// that is shown there; a control rather than what it holds (its title, its image). Nothing when
// point lies outside root.
std::shared_ptr<UIView> viewAt(const std::shared_ptr<UIView>& root, CGPoint point);
// The step that names view on the screen root belongs to: "- tapOn: SELECTOR" when a tap at its
// centre reaches it (it, or a view inside it, takes the touch), else "- assertVisible: SELECTOR".
std::optional<std::string> stepNaming(UIWindow& window, const std::shared_ptr<UIView>& root, UIView& view);

}
