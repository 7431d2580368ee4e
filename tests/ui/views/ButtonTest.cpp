/*
 * Checks how a button chooses its title, colour and images by state, and where it places them.
 * Values are stored per state, and a state without one falls back to the normal state's value.
 * Selecting, highlighting or touching the button changes its state, and the label it holds must
 * follow. The layout tests set an image and a title, run a layout pass and then read the frames of
 * the two inner views.
 */
#include "Touches.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIButton.h"

#include <gtest/gtest.h>

namespace {

// Each call makes a new object, so two images of the same size still differ when compared by
// pointer.
std::shared_ptr<UIImage> image(CGSize size) {
    return UIImage::fromSurface(platform::Bitmap::create(size, 1));
}

TEST(Button, StateWithoutItsOwnValueFallsBackToNormal) {
    auto button = UIView::create<UIButton>({0, 0, 100, 40});
    auto normalBackground = image({1, 1});
    auto selectedBackground = image({1, 1});
    button->setTitle("Pay", UIControlStateNormal);
    button->setTitle("Paying", UIControlStateHighlighted);
    // No title colour is set for the normal state, so the fallback for the other states ends in
    // nullopt and not in a default colour.
    button->setTitleColor(UIColor::redColor(), UIControlStateSelected);
    button->setBackgroundImage(normalBackground, UIControlStateNormal);
    button->setBackgroundImage(selectedBackground, UIControlStateSelected);

    struct Case {
        UIControlState state;
        const char* title;
        // Empty where neither the state nor the normal state has a colour.
        std::optional<UIColor> titleColour;
        std::shared_ptr<UIImage> background;
    };
    const Case cases[] = {
        {UIControlStateNormal, "Pay", std::nullopt, normalBackground},
        {UIControlStateHighlighted, "Paying", std::nullopt, normalBackground},
        {UIControlStateSelected, "Pay", UIColor::redColor(), selectedBackground},
        {UIControlStateDisabled, "Pay", std::nullopt, normalBackground},
        // A combined state has no value of its own here, so it shows the normal state's.
        {UIControlStateSelected | UIControlStateHighlighted, "Pay", std::nullopt, normalBackground},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(button->titleForState(c.state), c.title) << c.state;
        EXPECT_EQ(button->titleColorForState(c.state), c.titleColour) << c.state;
        // Compares pointers: the very image that was set must come back.
        EXPECT_EQ(button->backgroundImageForState(c.state), c.background) << c.state;
    }
}

TEST(Button, CurrentValuesFollowTheState) {
    auto root = UIView::create({0, 0, 200, 200});
    auto button = UIView::create<UIButton>({0, 0, 100, 40});
    root->addSubview(button);
    button->setTitle("Cash", UIControlStateNormal);
    button->setTitle("Chosen", UIControlStateSelected);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateSelected);

    EXPECT_EQ(button->currentTitle(), "Cash");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Chosen");
    EXPECT_EQ(button->titleLabel()->text(), "Chosen");
    EXPECT_EQ(button->titleLabel()->textColor(), UIColor::blackColor());

    TouchDriver touches{root};
    // The point lies inside the button, so the touch adds the highlighted flag to the selected
    // one. The fallback does not try the single flags: selected with highlighted has no title of
    // its own and shows the normal \"Cash\", not \"Chosen\".
    touches.begin({50, 20});
    EXPECT_EQ(button->state(), UIControlStateSelected | UIControlStateHighlighted);
    EXPECT_EQ(button->currentTitle(), "Cash");
    // The release takes the highlighted flag away and leaves the button selected, so its own title
    // returns.
    touches.end();
    EXPECT_EQ(button->currentTitle(), "Chosen");

    // Setting nullopt removes the stored title. The selected state still has one, so the button
    // must leave that state before the label has nothing to show and hides.
    button->setTitle(std::nullopt, UIControlStateNormal);
    button->setSelected(false);
    EXPECT_EQ(button->currentTitle(), std::nullopt);
    EXPECT_TRUE(button->titleLabel()->isHidden());
}

TEST(Button, SystemButtonDrawsInTheTintAndDimsWhileHighlighted) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame({0, 0, 100, 40});
    button->setTitle("Go", UIControlStateNormal);
    button->setTintColor(UIColor::greenColor());
    // No title colour was set for any state, so a system button uses its tint.
    EXPECT_EQ(button->currentTitleColor(), UIColor::greenColor());
    EXPECT_EQ(button->titleLabel()->textColor(), UIColor::greenColor());
    button->setHighlighted(true);
    // The dimming is bounded and not pinned to one figure; a button made without the system type,
    // below, must not dim at all.
    EXPECT_LT(button->titleLabel()->alpha(), 0.5);

    auto custom = UIView::create<UIButton>({0, 0, 100, 40});
    custom->setTitle("Go", UIControlStateNormal);
    custom->setHighlighted(true);
    EXPECT_EQ(custom->titleLabel()->alpha(), 1);
}

TEST(Button, ImageSitsLeftOfTheTitleAndBothAreCentred) {
    auto button = UIView::create<UIButton>({0, 0, 200, 60});
    button->setImage(image({20, 20}), UIControlStateNormal);
    button->setTitle("Copy", UIControlStateNormal);
    // The frames of the inner views are settled by the layout pass, so they are read after it.
    button->layoutIfNeeded();
    CGRect imageFrame = button->imageView()->frame();
    CGRect titleFrame = button->titleLabel()->frame();
    EXPECT_EQ(imageFrame.size, (CGSize{20, 20}));
    EXPECT_EQ(imageFrame.maxX(), titleFrame.minX());
    // Image and title are centred as one group: the midpoint from the image's left edge to the
    // title's right edge is half of 200.
    EXPECT_NEAR((imageFrame.minX() + titleFrame.maxX()) / 2, 100, 1e-9);
    EXPECT_NEAR(imageFrame.midY(), 30, 1e-9);
    EXPECT_NEAR(titleFrame.midY(), 30, 1e-9);
}

TEST(Button, ContentAlignsAcrossTheWidthWithinTheContentInsets) {
    auto button = UIView::create<UIButton>({0, 0, 200, 60});
    button->setImage(image({20, 20}), UIControlStateNormal);
    button->setTitle("Copy", UIControlStateNormal);
    // The order is top, left, bottom, right, so the content may run from 16 to 200 - 12 = 188.
    button->setContentEdgeInsets({0, 16, 0, 12});
    const struct {
        UIControlContentHorizontalAlignment alignment;
        // The expected left edge of the image; -1 marks the cases where the title's right edge is
        // checked instead.
        CGFloat left;
    } cases[] = {{UIControlContentHorizontalAlignment::Left, 16},
                 {UIControlContentHorizontalAlignment::Leading, 16},
                 {UIControlContentHorizontalAlignment::Right, -1},
                 {UIControlContentHorizontalAlignment::Trailing, -1}};
    for (const auto& c : cases) {
        button->setContentHorizontalAlignment(c.alignment);
        // The button is reused from case to case, so a change of alignment must ask for a new
        // layout by itself.
        button->layoutIfNeeded();
        CGRect imageFrame = button->imageView()->frame();
        CGRect titleFrame = button->titleLabel()->frame();
        EXPECT_EQ(imageFrame.maxX(), titleFrame.minX());
        if (c.left >= 0)
            EXPECT_EQ(imageFrame.minX(), c.left);
        else
            EXPECT_EQ(titleFrame.maxX(), 200 - 12);
    }
}

} // namespace
