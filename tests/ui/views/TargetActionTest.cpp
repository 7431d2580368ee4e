/*
 * Checks how a control finds and calls the actions wired to it, and which control event a touch
 * turns into. The first tests fire events by hand through sendActionsForControlEvents; the
 * tracking tests send touches to a root view and let the control choose the event. Actions are
 * looked up by selector text, which is why the recorder and view classes register theirs. A
 * control does not keep its targets alive, so a test has to hold its recorder for as long as it
 * expects calls.
 */
#include "Touches.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIControl.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class ActionRecorder : public NSObject {
    ORVALO_CLASS(ActionRecorder)
public:
    std::vector<std::string> calls;
    std::shared_ptr<NSObject> lastSender;
    void withSender(const std::shared_ptr<NSObject>& sender) {
        calls.push_back("withSender");
        // Keeps the sender alive with the recorder. As controls do not own their targets, this
        // makes no ownership cycle.
        lastSender = sender;
    }
    void plain() { calls.push_back("plain"); }
};

ORVALO_REGISTER_CLASS(ActionRecorder, NSObject) {
    // One action takes the sender and the other takes nothing. Both kinds can be registered, and a
    // colon in the selector does not oblige the method to have a parameter, as viewAction below
    // shows.
    c.action("withSender:", &ActionRecorder::withSender);
    c.action("plain", &ActionRecorder::plain);
}

// A view that answers one action, to stand in for a screen up the responder chain.
class ActionView : public UIView {
    ORVALO_CLASS(ActionView)
public:
    int received = 0;
    void viewAction() { ++received; }
};

ORVALO_REGISTER_CLASS(ActionView, UIView) {
    c.action("viewAction:", &ActionView::viewAction);
}

namespace {

TEST(TargetAction, FindsTheActionBySelectorWithOrWithoutItsColon) {
    struct Case {
        const char* wired;
        const char* expected;
    };
    const Case cases[] = {
        {"withSender:", "withSender"}, {"withSender", "withSender"}, {"plain", "plain"}, {"plain:", "plain"}};
    for (const auto& c : cases) {
        auto recorder = std::make_shared<ActionRecorder>();
        auto control = UIView::create<UIControl>({0, 0, 10, 10});
        control->addTarget(recorder, c.wired, UIControlEventTouchUpInside);
        // An event the action was not wired to must leave it alone.
        control->sendActionsForControlEvents(UIControlEventValueChanged);
        EXPECT_TRUE(recorder->calls.empty()) << c.wired;
        control->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(recorder->calls, std::vector<std::string>{c.expected}) << c.wired;
    }
}

TEST(TargetAction, PassesTheControlAsSender) {
    auto recorder = std::make_shared<ActionRecorder>();
    auto control = UIView::create<UIControl>({0, 0, 10, 10});
    control->addTarget(recorder, "withSender:", UIControlEventValueChanged);
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(recorder->lastSender, control);
}

TEST(TargetAction, NullTargetWalksTheResponderChainToTheFirstThatHasTheAction) {
    auto outer = UIView::create<ActionView>({0, 0, 100, 100});
    auto plain = UIView::create({0, 0, 100, 100});
    auto inner = UIView::create<ActionView>({0, 0, 100, 100});
    auto control = UIView::create<UIControl>({0, 0, 10, 10});
    outer->addSubview(inner);
    inner->addSubview(plain);
    plain->addSubview(control);

    // The chain runs from control through plain, which has no such action, to inner. The search
    // stops there, so outer, which could answer too, is not called.
    control->addTarget({}, "viewAction:", UIControlEventTouchUpInside);
    control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(inner->received, 1);
    EXPECT_EQ(outer->received, 0);

    // Removed without the colon it was added with. Were the pair still wired, the send below would
    // raise inner's count to 2.
    control->removeTarget(nullptr, "viewAction", UIControlEventTouchUpInside);
    control->addTarget({}, "nobodyHasThis:", UIControlEventTouchUpInside);
    control->sendActionsForControlEvents(UIControlEventTouchUpInside); // goes nowhere, quietly
    EXPECT_EQ(inner->received, 1);
}

TEST(TargetAction, ReportsItsWiringForTheFlowRunner) {
    auto recorder = std::make_shared<ActionRecorder>();
    auto control = UIView::create<UIControl>({0, 0, 10, 10});
    control->addTarget(recorder, "plain", UIControlEventTouchUpInside);
    control->addTarget(recorder, "plain", UIControlEventTouchDown); // merges with the pair above
    control->addTarget({}, "viewAction:", UIControlEventValueChanged);

    // The null target is not listed as a target, but its selector still counts among the two
    // actions.
    EXPECT_EQ(control->allTargets(), std::vector<std::shared_ptr<NSObject>>{recorder});
    EXPECT_EQ(control->actionsForTarget(recorder, UIControlEventTouchDown),
              std::vector<std::string>{"plain"});
    EXPECT_EQ(control->actionsForTarget(nullptr, UIControlEventValueChanged),
              std::vector<std::string>{"viewAction:"});
    EXPECT_TRUE(control->actionsForTarget(recorder, UIControlEventValueChanged).empty());
    EXPECT_EQ(control->allActions().size(), 2u);
    EXPECT_EQ(control->allControlEvents(),
              UIControlEventTouchUpInside | UIControlEventTouchDown | UIControlEventValueChanged);
}

TEST(TargetAction, ForgetsATargetThatIsGone) {
    auto control = UIView::create<UIControl>({0, 0, 10, 10});
    {
        // The block ends the recorder's life while the control lives on.
        auto recorder = std::make_shared<ActionRecorder>();
        control->addTarget(recorder, "plain", UIControlEventTouchUpInside);
    }
    control->sendActionsForControlEvents(UIControlEventTouchUpInside); // neither crashes nor walks the chain
    EXPECT_TRUE(control->allTargets().empty());
}

TEST(TargetActionDeathTest, TargetWithoutTheActionStopsTheProcess) {
    auto recorder = std::make_shared<ActionRecorder>();
    auto control = UIView::create<UIControl>({0, 0, 10, 10});
    // Wiring an unknown action is accepted; the process stops only when the event is sent. With a
    // null target the same miss is silent.
    control->addTarget(recorder, "missingAction:", UIControlEventTouchUpInside);
    EXPECT_DEATH(control->sendActionsForControlEvents(UIControlEventTouchUpInside), "missingAction");
}

struct Tracking : ::testing::Test {
    std::shared_ptr<UIView> root = UIView::create({0, 0, 300, 300});
    std::shared_ptr<UIControl> control = UIView::create<UIControl>({100, 100, 50, 50});
    // Two recorders tell a completed tap from the other endings: the second hears both touch up
    // outside and touch cancel.
    std::shared_ptr<ActionRecorder> upInside = std::make_shared<ActionRecorder>();
    std::shared_ptr<ActionRecorder> other = std::make_shared<ActionRecorder>();
    // Declared after root because members initialise in declaration order.
    TouchDriver touches{root};
    void SetUp() override {
        root->addSubview(control);
        control->addTarget(upInside, "plain", UIControlEventTouchUpInside);
        control->addTarget(other, "plain", UIControlEventTouchUpOutside | UIControlEventTouchCancel);
    }
};

TEST_F(Tracking, TouchDownHighlightsAndLiftingInsideSendsTouchUpInside) {
    EXPECT_EQ(touches.begin({120, 120}), control);
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_EQ(control->state(), UIControlStateHighlighted);
    touches.move({130, 130});
    EXPECT_TRUE(control->isHighlighted());
    touches.end();
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(upInside->calls.size(), 1u);
    EXPECT_TRUE(other->calls.empty());
}

TEST_F(Tracking, MovingOutRemovesTheHighlightAndLiftingThereIsTouchUpOutside) {
    touches.begin({120, 120});
    // The control spans 100 to 150 both ways, so this is outside. Tracking goes on all the same:
    // coming back restores the highlight.
    touches.move({250, 250});
    EXPECT_FALSE(control->isHighlighted());
    touches.move({125, 125});
    EXPECT_TRUE(control->isHighlighted());
    touches.move({250, 250});
    touches.end();
    EXPECT_TRUE(upInside->calls.empty());
    EXPECT_EQ(other->calls.size(), 1u);
}

TEST_F(Tracking, CancelledTouchSendsOnlyTouchCancel) {
    touches.begin({120, 120});
    // The finger is still inside, yet a cancel must not count as a tap.
    touches.cancel();
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_TRUE(upInside->calls.empty());
    EXPECT_EQ(other->calls.size(), 1u);
}

TEST_F(Tracking, DisabledControlSendsNothing) {
    // Disabling shows as a state of its own and keeps a tap inside from highlighting or sending.
    control->setEnabled(false);
    EXPECT_EQ(control->state(), UIControlStateDisabled);
    touches.tap({120, 120});
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_TRUE(upInside->calls.empty());
}

} // namespace
