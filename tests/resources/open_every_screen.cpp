// Goes through every screen of the app headless, the way a user does, so that a fault in the
// resource files that shows only when a screen is used comes out. ORVALO_RESOURCES names the
// folder to try. Exits 0 when every scene of the storyboard "Main" was opened, with the app's own
// status and diagnostic when the app stops, and 3 when the tour cannot go on.

#include "app/AppDelegate.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Step {
    enum Kind { Tab, Tap, TapText, Type, Slide, Wait } kind;
    std::string target; // Tap: an action selector or an outlet name; TapText: a label's text; Type: text
    double number = -1; // Tab: the index; Tap: the tag (negative for any); Slide: the value; Wait: seconds
};

Step tab(int index) {
    return {Step::Tab, {}, static_cast<double>(index)};
}
Step tap(std::string target, long tag = -1) {
    return {Step::Tap, std::move(target), static_cast<double>(tag)};
}
Step tapText(std::string text) {
    return {Step::TapText, std::move(text)};
}
Step type(std::string text) {
    return {Step::Type, std::move(text)};
}
Step slide(double value) {
    return {Step::Slide, {}, value};
}
Step wait(double seconds) {
    return {Step::Wait, {}, seconds};
}

// Every screen at least once, and every outlet that a screen reads.
const std::vector<Step> kTour = {
    tab(1), tab(3), tab(4), tab(0),
    // A preset, then a typed amount, each through the loader to the success screen.
    tap("addCashBtnAction:"), tap("btnAmmountAction:", 3), wait(3.4), tap("btnAddAction:"),
    tap("addCashBtnAction:"), tap("btnAmmountAction:", 5), tap("btnNumberActionWithSender:", 1),
    tap("btnAddAction"), wait(3.4), tap("btnAddAction:"),
    // Cashing out, and the account details.
    tap("btnCashOutAction:"), slide(50), tap("btnAddAction:"), tap("btnStandardAction:"), wait(3.4),
    tap("btnAddAction:"), wait(0.5), tap("btnARAction:"), tap("btnBarAction:"),
    // Paying, with a contact chosen and a name that matches none.
    tab(2), tap("btnNumberActionWithSender:", 5), tap("btnPayAction"), tap("btnBitcoinAction"),
    tap("btnCashAction"), tapText("Veska"), tap("tfTO"), type("zz"), tap("btnPayAction"), wait(2.5),
    tap("btnCrossAction"), tap("btnCrossAction")};

[[noreturn]] void stuck(const std::string& why) {
    std::fprintf(stderr, "tour: %s\n", why.c_str());
    std::exit(3);
}

std::shared_ptr<UIView> find(const std::shared_ptr<UIView>& root,
                             const std::function<bool(const UIView&)>& wanted) {
    if (wanted(*root)) return root;
    for (auto& subview : root->subviews())
        if (auto found = find(subview, wanted)) return found;
    return nullptr;
}

class Tour {
public:
    void run() {
        m_host.launch("AppDelegate");
        look();
        for (const Step& step : kTour) {
            take(step);
            m_host.advance(platform::TransitionCoordinator::duration);
            look();
        }
        for (auto& scene : platform::storyboardFile("Main")->scenes)
            if (!m_seen.count(scene.identifier)) stuck("never reached the scene '" + scene.identifier + "'");
    }

private:
    std::shared_ptr<UIViewController> top() const {
        auto window = m_host.window();
        auto screen = window ? window->topViewController() : nullptr;
        if (!screen) stuck("no screen is showing");
        return screen;
    }

    // Draws the window, so that drawing meets every value the files gave.
    void look() {
        m_seen.insert(top()->className());
        m_host.render(1);
    }

    void tapOn(const std::shared_ptr<UIView>& view, const std::string& what) {
        if (!view) stuck("no " + what + " on " + top()->className());
        CGRect bounds = view->bounds();
        m_host.tap(view->convertPointToView({bounds.midX(), bounds.midY()}, nullptr));
        m_host.settle();
    }

    void take(const Step& step) {
        auto root = top()->view();
        switch (step.kind) {
        case Step::Tab:
            AppDelegate::shared().tabBarController->setSelectedIndex(static_cast<long>(step.number));
            break;
        case Step::Tap:
            tapOn(find(root,
                       [&](const UIView& view) {
                           auto* control = dynamic_cast<const UIControl*>(&view);
                           bool named = view.outletName() == step.target ||
                                        (control && control->sendsAction(step.target));
                           return named && (step.number < 0 || view.tag() == step.number) &&
                                  view.canReceiveTouches();
                       }),
                  "control for " + step.target);
            break;
        case Step::TapText:
            tapOn(find(root,
                       [&](const UIView& view) {
                           auto* label = dynamic_cast<const UILabel*>(&view);
                           return label && label->text() == step.target && view.isShown();
                       }),
                  "label '" + step.target + "'");
            break;
        case Step::Type: {
            auto* field = dynamic_cast<UITextField*>(UIResponder::currentFirstResponder());
            if (!field) stuck("no text field is focused");
            for (char character : step.target) {
                field->insertText(std::string(1, character));
                m_host.settle();
            }
            break;
        }
        case Step::Slide: {
            auto slider = std::dynamic_pointer_cast<UISlider>(find(
                root, [](const UIView& view) { return dynamic_cast<const UISlider*>(&view) != nullptr; }));
            if (!slider) stuck("no slider on " + top()->className());
            slider->setValue(step.number);
            slider->sendActionsForControlEvents(UIControlEventValueChanged);
            break;
        }
        case Step::Wait:
            m_host.advance(step.number);
            break;
        }
    }

    mutable platform::HeadlessHost m_host;
    std::set<std::string> m_seen;
};

} // namespace

int main() {
    Tour().run();
    return 0;
}
