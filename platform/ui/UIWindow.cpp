/*
 * Turns touches, wheel turns, keys and text into calls on the views of one window, and works out
 * which screen is on top and which lie covered. A touch is hit-tested once, as it begins; its
 * later events pass through deliver to the same view until it ends, is cancelled or becomes a
 * scroll. Keys and text go to the text field being edited, then keys go to the keyboard focus, the
 * window keys and the top screen's key equivalents. While a transition runs, new touches and wheel
 * turns are dropped, but keys, text and queued work wait in m_heldInput and are delivered in order
 * afterwards.
 */
#include "platform/ui/UIWindow.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindowScene.h"
#include "platform/ui/text_keys.h"

#include <algorithm>
#include <cmath>

ORVALO_REGISTER_CLASS(UIWindow, UIView) {}

namespace {

// Weak, so being key does not keep a window alive: keyWindow gives null once the window is
// destroyed.
std::weak_ptr<UIWindow> g_keyWindow;

}

UIWindow::UIWindow()
    : UIView(CGRect(CGPoint{}, screenSize)),
      m_keyboardFocus(std::make_unique<platform::KeyboardFocus>(*this)) {
    // Starts hidden, so a root controller set before makeKeyAndVisible gets no appearance calls
    // until the window is shown.
    setHidden(true);
}

// Defined here, where KeyboardFocus is a complete type, as its unique_ptr needs in order to delete
// it.
UIWindow::~UIWindow() = default;

// The old controller goes completely, with its will and did calls around the removal of its view,
// before the new one is asked for its view. Setting the same controller again does nothing, and a
// hidden window sends no appearance calls.
void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    if (controller == m_rootViewController) return;
    bool onScreen = !isHidden();
    if (auto old = m_rootViewController) {
        if (onScreen) old->beginAppearanceTransition(false, false);
        // viewIfLoaded avoids loading a view just to remove it, and the superview check leaves
        // alone a view that has since moved elsewhere.
        if (auto view = old->viewIfLoaded(); view && view->superview() == this) view->removeFromSuperview();
        if (onScreen) old->endAppearanceTransition();
    }
    m_rootViewController = std::move(controller);
    if (!m_rootViewController) return;
    // The first access loads the view, so viewDidLoad runs here even while the window is hidden.
    auto view = m_rootViewController->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (onScreen) m_rootViewController->beginAppearanceTransition(true, false);
    // Index 0 puts the view beneath whatever the window already holds, such as the views of
    // presented controllers.
    insertSubview(view, 0);
    if (onScreen) m_rootViewController->endAppearanceTransition();
    updatePresentationVisibility();
}

void UIWindow::makeKeyAndVisible() {
    makeKeyWindow();
    // Focus follows the screen on top whenever screens have finished moving.
    if (!m_observesTransitions) {
        // Set once for the window's lifetime, so that calling this method again does not register
        // a second observer.
        m_observesTransitions = true;
        std::weak_ptr<UIWindow> weak = weakAs<UIWindow>();
        platform::TransitionCoordinator::shared().observeIdle(weak, [weak] {
            if (auto window = weak.lock()) window->m_keyboardFocus->update();
        });
    }
    // A window already on screen only becomes key; its root controller must not be told again that
    // it appears.
    if (!isHidden()) return;
    if (m_rootViewController) m_rootViewController->beginAppearanceTransition(true, false);
    setHidden(false);
    if (m_rootViewController) m_rootViewController->endAppearanceTransition();
}

void UIWindow::makeKeyWindow() {
    g_keyWindow = weakAs<UIWindow>();
}

bool UIWindow::isKeyWindow() const {
    return g_keyWindow.lock().get() == this;
}

std::shared_ptr<UIWindow> UIWindow::keyWindow() {
    return g_keyWindow.lock();
}

void UIWindow::setWindowScene(const std::shared_ptr<UIWindowScene>& scene) {
    auto old = m_windowScene.lock();
    if (old == scene) return;
    auto self = sharedAs<UIWindow>();
    if (old) old->removeWindow(self);
    m_windowScene = scene;
    if (scene) scene->addWindow(self);
}

// Climbs the presentation stack from the root to the last controller presented, then descends
// through its containers. If the root is a tab bar controller presenting a navigation controller,
// the result is the screen on top of that navigation controller.
std::shared_ptr<UIViewController> UIWindow::topViewController() const {
    auto top = m_rootViewController;
    if (!top) return nullptr;
    while (auto presented = top->presentedViewController())
        top = presented;
    return visibleContent(top);
}

// Containers may be nested, so this goes on from a tab bar controller to its selected navigation
// controller and to the screen on top of that. A container with nothing inside is itself the
// result, and null gives null.
std::shared_ptr<UIViewController> UIWindow::visibleContent(std::shared_ptr<UIViewController> controller) {
    while (controller) {
        std::shared_ptr<UIViewController> inner;
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller))
            inner = tabs->selectedViewController();
        else if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller))
            inner = navigation->topViewController();
        if (!inner) break;
        controller = inner;
    }
    return controller;
}

// Touches.

void UIWindow::sendTouchBegan(CGPoint windowPoint, double timestamp) {
    // The window follows one touch at a time. An unfinished one is cancelled at its last location
    // first, so that its view is not left waiting for an end.
    if (m_touch) sendTouchCancelled(m_touch->windowLocation, timestamp);
    m_touch = std::make_shared<UITouch>();
    m_touch->windowLocation = m_touch->previousWindowLocation = windowPoint;
    m_touch->setWindow(sharedAs<UIWindow>());
    if (!m_tapFromKeyboard) m_keyboardFocus->touchBegan();
    // Decided for the whole touch: one that begins during a transition stays dropped even if the
    // transition ends before the finger lifts.
    m_touchDropped = !acceptsInput();
    if (m_touchDropped) return;
    // Pending layout is done first, so the hit test meets views where they are about to be drawn.
    layoutIfNeeded();
    UIEvent probe;
    probe.timestamp = timestamp;
    auto view = hitTest(windowPoint, &probe);
    if (!view) {
        m_touchDropped = true;
        return;
    }
    m_touch->setView(view);
    deliver(Delivery::Began, windowPoint, timestamp);
}

void UIWindow::sendTap(CGPoint windowPoint, double timestamp) {
    // The flag keeps touchBegan from reaching the keyboard focus for a tap that a key made. It is
    // read only while the touch begins, so it is cleared before the end is sent.
    m_tapFromKeyboard = true;
    sendTouchBegan(windowPoint, timestamp);
    m_tapFromKeyboard = false;
    sendTouchEnded(windowPoint, timestamp);
}

void UIWindow::sendTouchMoved(CGPoint windowPoint, double timestamp) {
    deliver(Delivery::Moved, windowPoint, timestamp);
}

void UIWindow::sendTouchEnded(CGPoint windowPoint, double timestamp) {
    deliver(Delivery::Ended, windowPoint, timestamp);
}

void UIWindow::sendTouchCancelled(CGPoint windowPoint, double timestamp) {
    deliver(Delivery::Cancelled, windowPoint, timestamp);
}

void UIWindow::deliver(Delivery delivery, CGPoint windowPoint, double timestamp) {
    auto touch = m_touch;
    if (!touch) return;
    bool last = delivery == Delivery::Ended || delivery == Delivery::Cancelled;
    // Cleared before any view is called, so a handler that starts a new touch does not find this
    // finished one and cancel it. The local pointer keeps the touch alive until delivery is done.
    if (last) m_touch = nullptr;
    // When a touch begins, both locations were already set to the same point, so it starts without
    // any movement.
    if (delivery != Delivery::Began) {
        touch->previousWindowLocation = touch->windowLocation;
        touch->windowLocation = windowPoint;
    }
    touch->timestamp = timestamp;
    if (m_touchDropped) return;
    auto view = touch->view();
    if (!view) {
        m_touchDropped = true;
        return;
    }
    // A transition that started under a touch takes it away from its view.
    if (delivery != Delivery::Began && !acceptsInput()) {
        delivery = Delivery::Cancelled;
        // The view hears of the cancellation once; whatever else comes for this touch stops at the
        // check above.
        m_touchDropped = true;
    }
    UIEvent event;
    event.timestamp = timestamp;
    event.allTouches = {touch};
    UITouchSet touches{touch};
    if (delivery == Delivery::Began) {
        m_touchDragging = false;
        m_touchScrollView.reset();
        // The walk starts at the touched view and goes outwards, so of nested scroll views the
        // innermost that is enabled and may cancel this view's touches gets the pan.
        for (UIView* v = view.get(); v; v = v->superview())
            if (auto* scrollView = dynamic_cast<UIScrollView*>(v);
                scrollView && scrollView->isScrollEnabled() &&
                scrollView->touchesShouldCancelInContentView(*view)) {
                m_touchScrollView = scrollView->sharedAs<UIScrollView>();
                scrollView->panBegan(*touch);
                break;
            }
    }
    auto scrollView = m_touchScrollView.lock();
    if (scrollView && (delivery == Delivery::Ended || delivery == Delivery::Cancelled))
        scrollView->panEnded();
    // Once the touch is a drag, its view has already been sent touchesCancelled, so further
    // movement goes to the scroll view alone and the end is not passed to the view.
    if (m_touchDragging) {
        if (delivery == Delivery::Moved && scrollView) scrollView->panMoved(*touch);
        return;
    }
    // The view keeps getting moves until panMoved returns true. Delivery becomes Cancelled only
    // after the panEnded check above, so the view loses the touch while the scroll view goes on
    // panning.
    if (delivery == Delivery::Moved && scrollView && scrollView->panMoved(*touch)) {
        m_touchDragging = true;
        delivery = Delivery::Cancelled;
    }
    switch (delivery) {
    case Delivery::Began:
        touch->phase = UITouchPhase::Began;
        view->touchesBegan(touches, &event);
        break;
    case Delivery::Moved:
        touch->phase = UITouchPhase::Moved;
        view->touchesMoved(touches, &event);
        break;
    case Delivery::Ended:
        touch->phase = UITouchPhase::Ended;
        view->touchesEnded(touches, &event);
        break;
    case Delivery::Cancelled:
        touch->phase = UITouchPhase::Cancelled;
        view->touchesCancelled(touches, &event);
        break;
    }
}

// Keys.

namespace {

// The first slider that touches can reach, in reading order.
std::shared_ptr<UISlider> firstSlider(const std::shared_ptr<UIView>& root) {
    std::shared_ptr<UISlider> found;
    CGPoint foundAt;
    std::vector<std::shared_ptr<UIView>> pending{root};
    while (!pending.empty()) {
        auto view = pending.back();
        pending.pop_back();
        if (auto slider = std::dynamic_pointer_cast<UISlider>(view); slider && slider->isEnabled()) {
            // The stack does not visit views in reading order, so positions in the window decide:
            // the smaller y wins, then the smaller x. Of sliders at (10, 200), (200, 80) and (20,
            // 80), the last is chosen.
            CGPoint at = slider->convertPointToView({}, nullptr);
            if (slider->canReceiveTouches() &&
                (!found || at.y < foundAt.y || (at.y == foundAt.y && at.x < foundAt.x))) {
                found = slider;
                foundAt = at;
            }
        }
        for (auto& subview : view->subviews())
            pending.push_back(subview);
    }
    return found;
}

// Spacing of the points tried by backdropPoint: 2, 6, 10 and so on from the area's edge. A gap
// narrower than this may fall between them and be missed.
constexpr CGFloat kBackdropGrid = 4;

// Where in area (window coordinates) a touch could reach root itself: area less what root's
// children that take touches cover, as rectangles. Nothing when a child is turned, so that its
// rectangle would not be what it covers.
std::optional<std::vector<CGRect>> uncoveredByChildren(const UIView& root, const CGRect& area) {
    std::vector<CGRect> open{area};
    for (const auto& child : root.subviews()) {
        // Such a child lets touches through to the root, so it covers nothing.
        if (!child->isVisible() || !child->isUserInteractionEnabled()) continue;
        CGAffineTransform toWindow = child->layer().transformToSuperlayer();
        if (toWindow.b != 0 || toWindow.c != 0) return std::nullopt;
        CGRect covered = child->convertRectToView(child->bounds(), nullptr);
        std::vector<CGRect> left;
        for (const CGRect& piece : open)
            for (const CGRect& rest : piece.subtracting(covered))
                left.push_back(rest);
        // Each child cuts every piece still open. From an area of 100 by 100, a child over the top
        // 40 rows leaves the 60 rows below; the next child is taken from those.
        open = std::move(left);
        if (open.empty()) break;
    }
    return open;
}

} // namespace

std::optional<CGPoint> UIWindow::backdropPoint() {
    auto top = topViewController();
    if (!top) return std::nullopt;
    auto root = top->view();
    layoutIfNeeded();
    // Clipped to the window, so a root view that reaches past the edge offers no point off screen.
    CGRect area = root->convertRectToView(root->bounds(), nullptr).intersection(bounds());
    // The first point of a grid, in reading order, where a touch reaches the root. Only points
    // that no child of the root covers are hit-tested, which is what a touch there would meet
    // first; the hit test then rules out what lies above the root.
    auto open = uncoveredByChildren(*root, area);
    // With a turned child, every grid point in the area is a candidate and the hit test alone
    // decides, which costs more tests but needs no rectangles.
    if (!open) open = std::vector<CGRect>{area};
    if (open->empty()) return std::nullopt;
    // Row by row, only the grid points inside the open rectangles, left to right.
    const CGFloat firstX = area.minX() + kBackdropGrid / 2;
    std::vector<const CGRect*> row;
    for (CGFloat y = area.minY() + kBackdropGrid / 2; y < area.maxY(); y += kBackdropGrid) {
        row.clear();
        for (const CGRect& r : *open)
            if (r.minY() <= y && y < r.maxY()) row.push_back(&r);
        // Sorted by left edge, so x only ever moves right along the row and the first hit is the
        // leftmost.
        std::sort(row.begin(), row.end(),
                  [](const CGRect* a, const CGRect* b) { return a->minX() < b->minX(); });
        CGFloat x = firstX;
        for (const CGRect* r : row) {
            // The first grid point at or past the rectangle's left edge, and no point twice.
            x = std::max(x, firstX + std::ceil((r->minX() - firstX) / kBackdropGrid) * kBackdropGrid);
            for (; x < r->maxX() && x < area.maxX(); x += kBackdropGrid)
                if (hitTest({x, y}, nullptr) == root) return CGPoint{x, y};
        }
    }
    return std::nullopt;
}

bool UIWindow::acceptsInput() const {
    return !platform::TransitionCoordinator::shared().isTransitionRunning();
}

bool UIWindow::sendWheel(CGPoint windowPoint, CGFloat dy) {
    // Dropped while a screen moves, as a touch that begins then is.
    if (!acceptsInput()) return false;
    layoutIfNeeded();
    // Goes from the view under the pointer outwards to the nearest scroll view, which takes the
    // turn; scroll views further out get nothing.
    for (auto view = hitTest(windowPoint, nullptr); view; view = view->superviewPointer())
        if (auto scrollView = std::dynamic_pointer_cast<UIScrollView>(view)) {
            scrollView->scrollBy(0, dy);
            return true;
        }
    return false;
}

// True when new input may be delivered at once. Held input goes first, so nothing new overtakes
// it; the state is then asked for again, because a held key may have started another transition
// and left the rest waiting.
bool UIWindow::takesHeldInputNow() {
    if (acceptsInput()) deliverHeldInput();
    return acceptsInput() && m_heldInput.empty();
}

UIKeyDelivery UIWindow::sendKey(const UIKey& key, double timestamp) {
    if (!takesHeldInputNow()) return hold({PendingInput::Kind::Key, key, {}, timestamp, {}});
    return deliverKey(key, timestamp) ? UIKeyDelivery::Taken : UIKeyDelivery::Ignored;
}

bool UIWindow::sendText(const std::string& text) {
    if (!takesHeldInputNow()) {
        hold({PendingInput::Kind::Text, {}, text, 0, {}});
        // Held text counts as taken before it is known whether a field will be there for it. If
        // none is being edited at delivery, the text is lost.
        return true;
    }
    UITextField* field = editingField();
    if (field) field->insertText(text);
    return field != nullptr;
}

bool UIWindow::sendMarkedText(const std::string& text) {
    if (!takesHeldInputNow()) {
        hold({PendingInput::Kind::MarkedText, {}, text, 0, {}});
        return true;
    }
    UITextField* field = editingField();
    if (field) field->setMarkedText(text);
    return field != nullptr;
}

// Runs work in its turn among keys and text: before this returns if nothing is waiting, otherwise
// after the input that was held earlier.
void UIWindow::performInput(std::function<void()> work) {
    if (!takesHeldInputNow()) {
        hold({PendingInput::Kind::Work, {}, {}, 0, std::move(work)});
        return;
    }
    work();
}

UIKeyDelivery UIWindow::hold(PendingInput input) {
    // Only the input that makes the queue non-empty asks for a delivery; those added behind it go
    // out with the same one.
    bool first = m_heldInput.empty();
    m_heldInput.push_back(std::move(input));
    if (first) {
        std::weak_ptr<UIWindow> weak = weakAs<UIWindow>();
        platform::TransitionCoordinator::shared().whenIdle([weak] {
            if (auto window = weak.lock()) window->deliverHeldInput();
        });
    }
    return UIKeyDelivery::Queued;
}

void UIWindow::deliverHeldInput() {
    // Keeps the window alive through the loop, whatever the delivered input does.
    auto keep = sharedAs<UIWindow>();
    // Keys typed ahead into a screen that has just come belong to it: focus moves in first.
    if (!m_heldInput.empty() && acceptsInput()) m_keyboardFocus->update();
    while (!m_heldInput.empty()) {
        // A held key may start a transition (Escape closes a sheet): the rest wait for its end.
        if (!acceptsInput()) {
            // The queue is not empty, so hold will not ask for another delivery; it must be asked
            // for here or the rest would stay behind.
            std::weak_ptr<UIWindow> weak = keep;
            platform::TransitionCoordinator::shared().whenIdle([weak] {
                if (auto window = weak.lock()) window->deliverHeldInput();
            });
            return;
        }
        // Taken off the queue before it runs: work that sends input itself comes back into this
        // method, which must not deliver the same entry twice.
        PendingInput input = std::move(m_heldInput.front());
        m_heldInput.pop_front();
        // Looked up afresh for each entry, since the one before may have moved the focus to
        // another field or ended editing.
        UITextField* field = editingField();
        switch (input.kind) {
        case PendingInput::Kind::Key:
            deliverKey(input.key, input.timestamp);
            break;
        case PendingInput::Kind::Text:
            if (field) field->insertText(input.text);
            break;
        case PendingInput::Kind::MarkedText:
            if (field) field->setMarkedText(input.text);
            break;
        case PendingInput::Kind::Work:
            input.work();
            break;
        }
    }
}

bool UIWindow::deliverKey(const UIKey& key, double timestamp) {
    if (UITextField* field = editingField()) {
        if (auto command = platform::editingCommandForKey(key)) {
            field->performEditingCommand(*command);
            return true;
        }
        // A plain or shifted character is left untaken while a field is edited, so typing a letter
        // cannot press a button that has it as key equivalent. With Control, Alternate or Command
        // the key goes on to the steps below.
        bool typesText = key.character() && !key.has(UIKeyModifierControl) &&
                         !key.has(UIKeyModifierAlternate) && !key.has(UIKeyModifierCommand);
        if (typesText) return false;
    }
    // The first to take the key ends the search. A repeat never reaches the key equivalents, so
    // holding a key down presses its button once.
    bool taken = m_keyboardFocus->handleKey(key) || pressWindowKey(key, timestamp) ||
                 (!key.repeat && pressKeyEquivalent(key));
    // A key may have changed what shows (a tab chosen); focus follows now, or once a transition
    // it started has ended.
    if (acceptsInput()) m_keyboardFocus->update();
    return taken;
}

bool UIWindow::pressWindowKey(const UIKey& key, double timestamp) {
    // With any modifier the key is left for the key equivalents.
    if (key.modifierFlags != 0) return false;
    switch (key.code) {
    case UIKeyCode::LeftArrow:
    case UIKeyCode::RightArrow: {
        auto top = topViewController();
        auto slider = top ? firstSlider(top->view()) : nullptr;
        // Without a reachable slider on the top screen, the arrow goes on to the key equivalents.
        if (!slider) return false;
        if (key.code == UIKeyCode::RightArrow)
            slider->accessibilityIncrement();
        else
            slider->accessibilityDecrement();
        return true;
    }
    case UIKeyCode::Escape: {
        // Held, Escape still closes one screen per press.
        if (key.repeat) return false;
        // Escape acts as a tap on the bare part of the top screen's root view, so a screen closes
        // only if its root answers such a tap. The key counts as taken whenever there is such a
        // point; with none, it goes on to the key equivalents.
        auto point = backdropPoint();
        if (!point) return false;
        sendTap(*point, timestamp);
        return true;
    }
    default:
        return false;
    }
}

namespace {

// The first control on screen, in reading order, whose key equivalent the key triggers.
std::shared_ptr<UIButton> buttonForKeyEquivalent(const std::shared_ptr<UIView>& view, const UIKey& key) {
    if (auto button = std::dynamic_pointer_cast<UIButton>(view);
        button && button->keyEquivalent() && key.triggers(*button->keyEquivalent()) && button->isEnabled() &&
        button->canReceiveTouches())
        return button;
    // Depth first, with a view tried before its subviews. A button that is disabled or out of
    // reach is passed over, so another with the same key can still match.
    for (auto& subview : view->subviews())
        if (auto found = buttonForKeyEquivalent(subview, key)) return found;
    return nullptr;
}

} // namespace

bool UIWindow::pressKeyEquivalent(const UIKey& key) {
    auto top = topViewController();
    if (!top) return false;
    // Only the top screen is searched, so a key cannot press a button on a screen beneath it.
    auto button = buttonForKeyEquivalent(top->view(), key);
    return button && button->accessibilityActivate();
}

UITextField* UIWindow::editingField() const {
    return dynamic_cast<UITextField*>(firstResponder());
}

// Presentation.

void UIWindow::updatePresentationVisibility() {
    std::vector<std::shared_ptr<UIView>> covered;
    bool covering = false;
    auto views = subviews();
    // From the topmost view down. A view is checked against covering before its own controller can
    // set it, so the covering view itself stays visible. With root, A and B from bottom to top,
    // where A hides what is beneath and B does not, only root is hidden.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (covering) covered.push_back(*it);
        UIViewController* controller = (*it)->viewController();
        // The root controller has no presenter and so never covers. A controller still moving in
        // or out does not cover either, so what lies beneath shows during the animation.
        if (controller && controller->presentingViewController() && controller->presentationHidesBeneath() &&
            !controller->isBeingPresented() && !controller->isBeingDismissed())
            covering = true;
    }
    // Only views hidden here are shown again here, so a view the app hid stays hidden.
    for (auto& weak : m_covered) {
        auto view = weak.lock();
        if (view && std::find(covered.begin(), covered.end(), view) == covered.end()) view->setHidden(false);
    }
    // Views just shown again are forgotten, along with destroyed ones, so a later hide by the app
    // is not undone here.
    std::erase_if(m_covered, [&](auto& weak) {
        auto view = weak.lock();
        return !view || std::find(covered.begin(), covered.end(), view) == covered.end();
    });
    for (auto& view : covered) {
        // Already hidden, either by an earlier call and so in m_covered, or by the app, in which
        // case it must not be recorded.
        if (view->isHidden()) continue;
        view->setHidden(true);
        m_covered.push_back(view);
    }
}

// The first responder is shared by all windows, so it counts here only if it is a view inside this
// one. This keeps keys sent to one window out of a field in another.
UIResponder* UIWindow::firstResponder() const {
    auto* view = dynamic_cast<UIView*>(UIResponder::currentFirstResponder());
    return view && view->window() == this ? view : nullptr;
}

UIResponder* UIWindow::nextResponder() const {
    return UIApplication::sharedApplication().get();
}
