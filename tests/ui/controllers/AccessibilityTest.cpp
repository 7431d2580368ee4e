/*
 * Checks which views of a window count as accessible elements, in what order they are read, and
 * how keys and touches move the keyboard's focus among them. Most tests present a small sheet of
 * known layout over the home screen and let the transition finish before they look. They then
 * compare the labels of the window's elements, or the label of the focused one, with names written
 * out here. The element list is computed anew on each call, but an element already in hand goes on
 * answering with the current state of its view.
 */
#include "ControllerTest.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarItem.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/accessibility_tree.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::AccessibleElement;

// Keeps order and count: an element without a label becomes a placeholder instead of being
// dropped, so a nameless element can't pass for a missing one.
std::vector<std::string> labels(const std::vector<AccessibleElement>& elements) {
    std::vector<std::string> names;
    for (auto& element : elements)
        names.push_back(element->accessibilityLabel().value_or("<unnamed>"));
    return names;
}

// A sheet as the app's are: a title, a close button beside it, a row of buttons, a slider and a
// field, on a card over a backdrop.
class Sheet : public UIViewController {
    ORVALO_CLASS(Sheet)
public:
    int presses = 0;
    // Wires each button to the same counter. The target is handed over as a weak reference,
    // because the sheet owns the card and the card owns the button; a strong one kept there would
    // close a cycle.
    std::shared_ptr<UIButton> add(const std::string& title, CGRect frame) {
        auto button = UIView::create<UIButton>(frame);
        button->setTitle(title, UIControlStateNormal);
        button->addTarget(weakAs<NSObject>(), "pressAction:", UIControlEventTouchUpInside);
        card->addSubview(button);
        return button;
    }
    void viewDidLoad() override {
        view()->addSubview(card);
        auto title = UIView::create<UILabel>({24, 24, 282, 28});
        title->setText("Sheet");
        title->setAccessibilityTraits(UIAccessibilityTraitHeader);
        card->addSubview(title);
        // An empty title leaves the button without a name, so the label set next is its only one.
        close = add("", {330, 20, 44, 44});
        close->setAccessibilityLabel("Close");
        one = add("One", {24, 100, 100, 56});
        two = add("Two", {142, 100, 100, 56});
        // The maximum comes first, so that the value lies within the range when it is set.
        slider->setMaximumValue(96.4);
        slider->setValue(96.4);
        slider->setAccessibilityLabel("Amount");
        card->addSubview(slider);
        field->setPlaceholder("Name");
        card->addSubview(field);
    }
    // Counts presses of any of the three buttons; a test knows which one it was from the focus
    // before the key.
    void pressAction(const std::shared_ptr<NSObject>&) { ++presses; }

    // In the sheet's coordinates, while the frames of the controls are in the card's. Starting at
    // 400, the card leaves the point (200, 200) on the backdrop, where one test below taps.
    std::shared_ptr<UIView> card = UIView::create({0, 400, 390, 444});
    // Null until viewDidLoad has run, unlike the card, slider and field, which exist from
    // construction. Tests reach them after present().
    std::shared_ptr<UIButton> close, one, two;
    std::shared_ptr<UISlider> slider = UIView::create<UISlider>({24, 180, 342, 44});
    std::shared_ptr<UITextField> field = UIView::create<UITextField>({24, 240, 342, 44});
};

} // namespace

// Ties the string the buttons use as their action to the member function. It stands at global
// scope, so the unnamed namespace is closed before it and opened again after it.
ORVALO_REGISTER_CLASS(Sheet, UIViewController) {
    c.action("pressAction:", &Sheet::pressAction);
}

namespace {

class Accessibility : public ControllerTest {
protected:
    // Overfull-screen presentation keeps the home screen's views in the window, so leaving them
    // out is up to the element list. The transition is run to its end because the tests read the
    // settled screen.
    std::shared_ptr<Sheet> present() {
        auto sheet = std::make_shared<Sheet>();
        sheet->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
        home->presentViewController(sheet, true);
        finishTransition();
        return sheet;
    }
    // An empty string means that nothing has focus; a focused element without a label gives the
    // placeholder instead.
    std::string focused() {
        auto element = window->keyboardFocus().focused();
        return element ? (*element)->accessibilityLabel().value_or("<unnamed>") : "";
    }
    void key(UIKeyCode code, std::uint16_t modifiers = 0) {
        window->sendKey({code, modifiers}, clock->now());
    }
    std::vector<std::string> names() { return labels(platform::accessibleElements(*window)); }
};

TEST(ReadingOrder, RowsTopToBottomEachLeftToRight) {
    // A title and a close button a little above it share a row; so do three keys.
    const std::vector<CGRect> frames = {
        {330, 20, 44, 44},  {24, 24, 282, 28},   {24, 60, 282, 20},  {260, 100, 106, 56},
        {24, 100, 106, 56}, {142, 102, 106, 56}, {24, 200, 342, 56}, {0, 761, 78, 49},
    };
    // The result holds indices into frames. The close button (0) starts at 20 and the title (1) at
    // 24, yet they share a row, so the title comes first by its x. The third frame starts at 60,
    // above the close button's lower edge at 64, but still forms its own row. The keys read 4, 5,
    // 3 by x, although 5 sits 2 points lower.
    EXPECT_EQ(platform::readingOrder(frames), (std::vector<std::size_t>{1, 0, 2, 4, 5, 3, 6, 7}));
}

TEST_F(Accessibility, ContentGivesNamesValuesAndTraits) {
    auto sheet = present();
    auto elements = platform::accessibleElements(*window);
    EXPECT_EQ(labels(elements), (std::vector<std::string>{"Sheet", "Close", "One", "Two", "Amount", "Name"}));
    EXPECT_EQ(elements[0]->accessibilityTraits(), UIAccessibilityTraitHeader);
    EXPECT_EQ(elements[2]->accessibilityTraits(), UIAccessibilityTraitButton);
    EXPECT_EQ(elements[4]->accessibilityTraits(), UIAccessibilityTraitAdjustable);
    EXPECT_EQ(elements[4]->accessibilityValue(), "96.4");
    // The list was taken before this change, and the element still reports the new text.
    sheet->field->setText("Veska");
    EXPECT_EQ(elements[5]->accessibilityValue(), "Veska");

    // A button with only an image has no name until it is given one.
    sheet->close->setAccessibilityLabel(std::nullopt);
    EXPECT_EQ(elements[1]->accessibilityLabel(), std::nullopt);
    // A disabled button keeps its button trait and gains another; it can still be described but is
    // no stop for the focus.
    sheet->two->setEnabled(false);
    EXPECT_EQ(elements[3]->accessibilityTraits(),
              UIAccessibilityTraitButton | UIAccessibilityTraitNotEnabled);
    EXPECT_FALSE(platform::isFocusable(elements[3]));
}

TEST_F(Accessibility, APresentedScreenHidesWhatIsBeneathAndHiddenViewsAreLeftOut) {
    auto button = UIView::create<UIButton>({20, 100, 100, 44});
    button->setTitle("Beneath", UIControlStateNormal);
    home->view()->addSubview(button);
    // The tab items have no titles in this test, hence the placeholder at the end of the list.
    EXPECT_EQ(names().front(), "Beneath");
    EXPECT_EQ(names().back(), "<unnamed>") << "the tab bar's items come last";

    auto sheet = present();
    EXPECT_EQ(names().size(), 6u) << "only the sheet: nothing beneath, no tab bar";
    sheet->one->setHidden(true);
    // An alpha this close to zero counts as invisible, just like the hidden flag.
    sheet->two->setAlpha(0.005);
    EXPECT_EQ(names(), (std::vector<std::string>{"Sheet", "Close", "Amount", "Name"}));
    // An element's own subviews are part of it: a button's title label is not an element.
    sheet->close->setIsAccessibilityElement(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"Sheet", "Amount", "Name"})) << "its image shows nothing";
}

TEST_F(Accessibility, AnElementThatAnOpaqueViewDrawnAfterItCoversWhollyIsLeftOut) {
    auto sheet = present();
    // In the card's coordinates: a cover added to any other view needs this frame converted first.
    const CGRect over = sheet->one->frame(); // in the card
    const UIColor black{0, 0, 0, 1};
    // Each case gets an opaque black cover exactly over One and changes a single condition; shown
    // tells whether One must still be listed.
    struct Case {
        const char* cover;
        std::function<void(Sheet&, const std::shared_ptr<UIView>&)> place;
        bool shown;
    };
    const Case cases[] = {
        {"an opaque view drawn after it", [](Sheet& s, auto& cover) { s.card->addSubview(cover); }, false},
        {"one on another branch of the screen, drawn after it",
         [&](Sheet& s, auto& cover) {
             // The cover goes beside the card, not into it, so the frame moves from (24, 100) in
             // the card to (24, 500) in the sheet's view.
             cover->setFrame(s.card->convertRectToView(over, s.view().get()));
             s.view()->addSubview(cover);
         },
         false},
        {"one that covers only a part",
         [&](Sheet& s, auto& cover) {
             // Covers 50 of the 100 points of width, so part of the button can still be seen.
             cover->setFrame({over.minX(), over.minY(), over.width() / 2, over.height()});
             s.card->addSubview(cover);
         },
         true},
        {"one of a translucent colour",
         [&](Sheet& s, auto& cover) {
             cover->setBackgroundColor(black.withAlpha(0.5));
             s.card->addSubview(cover);
         },
         true},
        {"one not wholly opaque",
         [](Sheet& s, auto& cover) {
             cover->setAlpha(0.9);
             s.card->addSubview(cover);
         },
         true},
        {"one inside a view that is not wholly opaque",
         [](Sheet& s, auto& cover) {
             // The holder fills the card from its origin, so the cover keeps its place over One.
             // The cover itself is opaque; it's the holder's alpha that lets the button show
             // through.
             auto holder = UIView::create(s.card->bounds());
             holder->setAlpha(0.9);
             holder->addSubview(cover);
             s.card->addSubview(holder);
         },
         true},
        {"a hidden one",
         [](Sheet& s, auto& cover) {
             cover->setHidden(true);
             s.card->addSubview(cover);
         },
         true},
        {"one drawn before it", [](Sheet& s, auto& cover) { s.card->insertSubview(cover, 0); }, true},
        {"one whose rounded corners leave its edges showing",
         [](Sheet& s, auto& cover) {
             // The cover's frame still contains the button, but the rounded corners don't hide the
             // corners beneath them.
             cover->setCornerRadius(20);
             s.card->addSubview(cover);
         },
         true},
        {"its own subview",
         [](Sheet& s, auto& cover) {
             // Inside the button the coordinates start at its own corner, so the bounds are used.
             // A subview is part of its element and doesn't hide it.
             cover->setFrame(s.one->bounds());
             s.one->addSubview(cover);
         },
         true},
        {"its opaque ancestor", [&](Sheet& s, auto&) { s.card->setBackgroundColor(black); }, true},
    };
    // The views the cases add to. Their subviews are recorded before the first case, so that each
    // round can remove whatever was added, be it the cover or a holder around it.
    const std::vector<UIView*> holders = {sheet->view().get(), sheet->card.get(), sheet->one.get()};
    std::vector<std::vector<std::shared_ptr<UIView>>> before;
    for (UIView* holder : holders)
        before.push_back(holder->subviews());
    for (const Case& c : cases) {
        auto cover = UIView::create(over);
        cover->setBackgroundColor(black);
        c.place(*sheet, cover);
        auto shown = names();
        EXPECT_EQ(std::find(shown.begin(), shown.end(), "One") != shown.end(), c.shown) << c.cover;
        // Two is never covered, so its absence would mean that the list lost more than the case
        // intends.
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Two"), shown.end()) << c.cover;
        // The loop walks a copy of the subviews, since removing one changes the holder's own list.
        for (std::size_t i = 0; i < holders.size(); ++i)
            for (auto subviews = holders[i]->subviews(); auto& subview : subviews)
                if (std::find(before[i].begin(), before[i].end(), subview) == before[i].end())
                    subview->removeFromSuperview();
        // Undoes the ancestor case, which colours the card instead of adding a view.
        sheet->card->setBackgroundColor(std::nullopt);
    }
}

TEST_F(Accessibility, TabAndShiftTabGoRoundInReadingOrderWithTheTabBarAsOneStop) {
    // Without titles the tab items would both read as unnamed and the focus couldn't be told
    // apart.
    for (auto& controller : tabs->viewControllers())
        controller->tabBarItem()->setTitle(controller == tabs->viewControllers()[0] ? "First" : "Second");
    auto button = UIView::create<UIButton>({20, 100, 100, 44});
    button->setTitle("Top", UIControlStateNormal);
    home->view()->addSubview(button);

    // With nothing focused yet, the first Tab goes to the first element in reading order.
    key(UIKeyCode::Tab);
    EXPECT_EQ(focused(), "Top");
    EXPECT_TRUE(window->keyboardFocus().isRingShown());
    key(UIKeyCode::Tab);
    EXPECT_EQ(focused(), "First") << "the selected tab";
    key(UIKeyCode::RightArrow);
    EXPECT_EQ(focused(), "Second") << "the arrows move between tabs";
    key(UIKeyCode::Tab);
    EXPECT_EQ(focused(), "Top") << "round again";
    // Going back from the first stop wraps to the tab bar. It lands on First, not on Second where
    // the arrow had been: the arrow moved the focus without selecting the tab, and the bar is
    // entered at its selected one.
    key(UIKeyCode::Tab, UIKeyModifierShift);
    EXPECT_EQ(focused(), "First");
}

TEST_F(Accessibility, FocusGoesIntoAPresentedScreenAndBackToWhereItWas) {
    auto opener = UIView::create<UIButton>({20, 100, 100, 44});
    opener->setTitle("Open", UIControlStateNormal);
    home->view()->addSubview(opener);
    // Focus must be in use before the sheet opens; that makes it move into the sheet at once and
    // gives it a place to return to.
    key(UIKeyCode::Tab);
    ASSERT_EQ(focused(), "Open");

    auto sheet = present();
    // The title comes earlier in reading order but takes no focus, so the close button is first.
    EXPECT_EQ(focused(), "Close") << "the first element of the new screen";
    key(UIKeyCode::Tab);
    key(UIKeyCode::Space);
    EXPECT_EQ(sheet->presses, 1) << "Space presses the focused button";
    key(UIKeyCode::RightArrow);
    EXPECT_EQ(focused(), "Two");
    // The arrows follow the layout: right to the button beside, down to the slider below the row.
    key(UIKeyCode::DownArrow);
    EXPECT_EQ(focused(), "Amount");
    // One step is a tenth of the range: 96.4 less 9.64 leaves 86.76.
    key(UIKeyCode::LeftArrow);
    EXPECT_NEAR(sheet->slider->value(), 96.4 - 9.64, 1e-9) << "the arrows step a focused slider";
    key(UIKeyCode::Tab);
    EXPECT_EQ(focused(), "Name");
    EXPECT_EQ(window->editingField(), sheet->field.get()) << "a focused field takes the keyboard's text";

    sheet->dismissViewControllerAnimated(true);
    finishTransition();
    EXPECT_EQ(focused(), "Open");
    // The field was being edited when the sheet closed, so the dismissal has to end that too.
    EXPECT_EQ(window->editingField(), nullptr);
}

TEST_F(Accessibility, ATouchPutsTheRingAwayAndATapFromAKeyDoesNot) {
    auto sheet = present();
    // No focus was in use when the sheet opened, so the first Tab only reaches Close and the
    // second reaches One.
    key(UIKeyCode::Tab);
    key(UIKeyCode::Tab);
    ASSERT_EQ(focused(), "One");
    // A tap a key makes (Escape on a backdrop) leaves the ring where it is.
    window->sendTap({200, 200}, 0);
    EXPECT_EQ(focused(), "One");
    // A real touch at the same point as the tap above, so the difference lies in how it was made
    // and not in where it landed.
    window->sendTouchBegan({200, 200}, 0);
    window->sendTouchEnded({200, 200}, 0);
    EXPECT_EQ(focused(), "");
    EXPECT_FALSE(window->keyboardFocus().isRingShown());
    // One had the focus a moment ago; if the touch had merely hidden the ring, this key would
    // still press it.
    key(UIKeyCode::Return);
    EXPECT_EQ(sheet->presses, 0) << "Return presses nothing once the ring is away";
}

} // namespace
