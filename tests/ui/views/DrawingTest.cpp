/*
 * Checks what views put on screen by rendering their layer trees off screen into bitmaps and
 * sampling single pixels. A test builds a small view tree, lets render lay it out and draw it, and
 * hands the bitmap to colourAt, which compares one pixel with the colour expected there. Images
 * are flat fills from solidImage, so one sampled pixel is enough to tell image, tint and bare area
 * apart. One test also reads a layer's content version, which tells a redraw from a reuse that
 * would look the same.
 */
#include "platform/animation/LayerRenderer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UISlider.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The bitmap is made at scale 1, so size counts pixels as well as points.
std::shared_ptr<UIImage> solidImage(CGSize size, const UIColor& colour,
                                    UIImageRenderingMode mode = UIImageRenderingMode::Automatic) {
    auto bitmap = platform::Bitmap::create(size, 1);
    bitmap->fill(colour);
    return UIImage::fromSurface(bitmap)->imageWithRenderingMode(mode);
}

// Layout has to come before drawing, or the layers would be drawn where they stood before the last
// change. At scale 1 a point in the view is the pixel of the same number.
std::shared_ptr<platform::Bitmap> render(UIView& view) {
    view.layoutIfNeeded();
    return platform::LayerRenderer::renderToBitmap(view.layer(), 1, 0);
}

::testing::AssertionResult colourAt(const platform::Bitmap& bitmap, int x, int y, const UIColor& expected) {
    // Channels run from 0 to 1, so a tolerance of 0.02 is about five steps of an 8-bit channel
    // (0.02 × 255 = 5.1): room for rounding, but not for another colour.
    UIColor c = bitmap.pixel(x, y);
    auto near = [](double a, double b) { return std::abs(a - b) < 0.02; };
    if (near(c.red, expected.red) && near(c.green, expected.green) && near(c.blue, expected.blue) &&
        near(c.alpha, expected.alpha))
        return ::testing::AssertionSuccess();
    // An AssertionResult carries both colours into the failure text, where a plain bool would only
    // say that the check was false.
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.hexString()
                                         << ", expected " << expected.hexString();
}

TEST(Drawing, OnePixelBackgroundImageCoversTheWholeButtonForItsState) {
    auto button = UIView::create<UIButton>({0, 0, 100, 40});
    button->setBackgroundImage(solidImage({1, 1}, UIColor::redColor()), UIControlStateNormal);
    button->setBackgroundImage(solidImage({1, 1}, UIColor::greenColor()), UIControlStateHighlighted);
    // The four corners and a point in the middle: 99 and 39 are the last column and row of a 100 ×
    // 40 button. An image left at its own 1 × 1 size could cover at most one of them.
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 39}, {99, 39}, {50, 20}})
        EXPECT_TRUE(colourAt(*render(*button), x, y, UIColor::redColor()));
    button->setHighlighted(true);
    EXPECT_TRUE(colourAt(*render(*button), 0, 0, UIColor::greenColor()));
    // The highlight is cleared first, so selected is the only state left when the image is looked
    // up.
    button->setHighlighted(false);
    button->setSelected(true); // no selected image: the normal one shows
    EXPECT_TRUE(colourAt(*render(*button), 99, 39, UIColor::redColor()));
}

TEST(Drawing, TemplateImageTakesTheTintColour) {
    struct Case {
        UIImageRenderingMode mode;
        UIColor expected;
    };
    for (auto c : {Case{UIImageRenderingMode::AlwaysTemplate, UIColor::blueColor()},
                   Case{UIImageRenderingMode::Automatic, UIColor::blackColor()},
                   Case{UIImageRenderingMode::AlwaysOriginal, UIColor::blackColor()}}) {
        auto parent = UIView::create({0, 0, 20, 20});
        auto view = UIView::create<UIImageView>({0, 0, 20, 20});
        parent->addSubview(view);
        parent->setTintColor(UIColor::blueColor());
        // The image is black and the tint blue, so a blue pixel can only come from the tint, which
        // the view inherits from its parent.
        view->setImage(solidImage({4, 4}, UIColor::blackColor(), c.mode));
        EXPECT_TRUE(colourAt(*render(*parent), 10, 10, c.expected)) << static_cast<int>(c.mode);
    }
}

// A view taken out and put back under views of the same tint, as a tab's screen is, keeps what
// it drew; put under another tint, it and what inherits its tint draw again, in that tint.
TEST(Drawing, AViewMovedIsDrawnAgainOnlyWhenTheTintItInheritsChanged) {
    // Neither sets a tint: both show the default one, as does a view under none.
    auto first = UIView::create({0, 0, 20, 20});
    auto second = UIView::create({0, 0, 20, 20});
    auto green = UIView::create({0, 0, 20, 20});
    green->setTintColor(UIColor::greenColor());
    auto screen = UIView::create({0, 0, 20, 20});
    auto icon = UIView::create<UIImageView>({0, 0, 20, 20});
    icon->setImage(solidImage({4, 4}, UIColor::blackColor(), UIImageRenderingMode::AlwaysTemplate));
    screen->addSubview(icon);
    first->addSubview(screen);
    render(*first);
    // Taken after a render, when the icon has drawn once in the default tint.
    auto version = icon->layer().contentVersion();

    screen->removeFromSuperview();
    first->addSubview(screen);
    screen->removeFromSuperview();
    second->addSubview(screen);
    // Compared before the next render, so a changed number would come from the moves themselves.
    // One check covers both: out of first and back, then over to second.
    EXPECT_EQ(icon->layer().contentVersion(), version);
    EXPECT_TRUE(colourAt(*render(*second), 10, 10, UIColor::systemBlueColor()));

    green->addSubview(screen);
    EXPECT_NE(icon->layer().contentVersion(), version);
    EXPECT_TRUE(colourAt(*render(*green), 10, 10, UIColor::greenColor()));
}

TEST(Drawing, ContentModePlacesTheImage) {
    // A 20 × 10 image in a 100 × 100 view.
    struct Case {
        // filled must show the image and empty must stay clear. A negative x in empty marks a mode
        // that covers the whole view, where there is no bare point to check.
        UIViewContentMode mode;
        CGPoint filled;
        CGPoint empty;
    };
    // Left puts the image at x 0 to 20 and y 45 to 55, and Top at x 40 to 60 and y 0 to 10, so the
    // view's centre is bare in both. Aspect fit scales by 5 and fills y 25 to 75, which leaves y
    // 10 bare.
    const Case cases[] = {
        {UIViewContentMode::ScaleToFill, {1, 1}, {-1, -1}},
        {UIViewContentMode::ScaleAspectFit, {50, 50}, {50, 10}}, // 100 × 50, centred
        {UIViewContentMode::ScaleAspectFill, {1, 1}, {-1, -1}},  // 200 × 100, cut to the view
        {UIViewContentMode::Center, {50, 50}, {15, 50}},         // 20 × 10 at (40, 45)
        {UIViewContentMode::Left, {5, 50}, {50, 50}},
        {UIViewContentMode::Top, {50, 5}, {50, 50}},
    };
    for (const auto& c : cases) {
        auto view = UIView::create<UIImageView>({0, 0, 100, 100});
        view->setImage(solidImage({20, 10}, UIColor::redColor()));
        view->setContentMode(c.mode);
        auto bitmap = render(*view);
        EXPECT_TRUE(colourAt(*bitmap, int(c.filled.x), int(c.filled.y), UIColor::redColor())) << int(c.mode);
        if (c.empty.x >= 0) {
            EXPECT_TRUE(colourAt(*bitmap, int(c.empty.x), int(c.empty.y), UIColor::clearColor()))
                << int(c.mode);
        }
    }
}

TEST(Drawing, SliderFillsTheTrackUpToTheThumbInTheTint) {
    auto slider = UIView::create<UISlider>({0, 0, 228, 31});
    slider->setTintColor(UIColor::greenColor());
    slider->setValue(0.5f);
    auto bitmap = render(*slider);
    // The track runs from x 14 to x 214, so a value of 0.5 centres the thumb at 14 + 200 × 0.5 =
    // 114. A point at x 40 is on the filled side, well clear of the thumb, and x 190 is beyond it.
    EXPECT_TRUE(colourAt(*bitmap, 40, 15, UIColor::greenColor()));
    EXPECT_FALSE(colourAt(*bitmap, 190, 15, UIColor::greenColor()));
}

} // namespace
