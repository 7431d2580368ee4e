/*
 * Taps through the card that btnARAction: opens over the home screen, and checks how tinted button
 * icons come out once drawn. AccountDetails supplies open(), which the closing tests use directly
 * and TintedIcons uses for its two copy buttons; the close icon is reached through the add-cash
 * sheet and its keypad. The drawing test renders the window to a bitmap and gives each pixel under
 * the icon to blendOf, beside the expected colours as bytes. Screens are read after
 * finishMoving(), once they have settled.
 */
#include "screens/cashout/CashOutVC.h"

#include "ScreenFixture.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/UIGraphicsImageRenderer.h"
#include "screens/addcash/CustomAddCashVC.h"
#include "screens/screen_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

namespace {

class AccountDetails : public ScreenFixture {
protected:
    std::shared_ptr<CashOutVC> open() {
        tap("btnARAction:");
        finishMoving();
        return topAs<CashOutVC>();
    }
};

TEST_F(AccountDetails, OpenAndCloseWithoutRebuildingTheTabs) {
    // Kept from before the card opens, so that a rebuild, which puts new controllers in place,
    // would fail the comparisons below.
    auto tabs = app().tabBarController->viewControllers();
    auto homeScreen = home();

    // The close button, then a tap beside the card.
    for (int way = 0; way < 2; ++way) {
        auto sheet = open();
        ASSERT_TRUE(sheet) << way;
        // The second pass taps 195,200 of the sheet's own view; a null target view converts that
        // to the window coordinates the host taps in.
        if (way == 0)
            tap("btnBarAction:");
        else
            host.tap(sheet->view()->convertPointToView({195, 200}, nullptr));
        finishMoving();
        EXPECT_FALSE(app().tabBarController->presentedViewController()) << way;
        EXPECT_EQ(app().tabBarController->viewControllers(), tabs) << way;
        EXPECT_EQ(home(), homeScreen) << way;
        EXPECT_EQ(top(), homeScreen) << way;
    }
    EXPECT_EQ(app().ammount, 0);
}

TEST_F(AccountDetails, TapsOnTheCardItsRowsAndTheCopyButtonsDoNotClose) {
    auto sheet = open();
    ASSERT_TRUE(sheet);
    auto card = sheet->view()->subviews().at(0);
    auto copyR = sheet->btnCopyR.lock();
    auto copyA = sheet->btnCopyA.lock();
    auto row = copyR->superviewPointer();
    for (CGPoint point :
         {card->convertPointToView({195, 40}, nullptr), row->convertPointToView({8, 8}, nullptr),
          centreInWindow(*copyR), centreInWindow(*copyA)}) {
        host.tap(point);
        finishMoving();
        EXPECT_EQ(top(), sheet) << point.x << "," << point.y;
    }
}

// Whether p lies on the blend from background to tint, and how far along (0 … 1).
std::optional<double> blendOf(platform::RGBA p, platform::RGBA background, platform::RGBA tint) {
    int channels[3][3] = {
        {p.r, background.r, tint.r}, {p.g, background.g, tint.g}, {p.b, background.b, tint.b}};
    // The channel with the widest span from background to tint loses least to rounding. The two
    // colours must differ in some channel, or the division below is by zero.
    auto widest = std::max_element(std::begin(channels), std::end(channels), [](auto& a, auto& b) {
        return std::abs(a[2] - a[1]) < std::abs(b[2] - b[1]);
    });
    // With background 28,28,30 and tint 86,187,85 the spans are 58, 159 and 55, so green decides:
    // a green of 107 gives 79/159, about 0.50, and red must then lie within 4 levels of 57.
    double along = double((*widest)[0] - (*widest)[1]) / ((*widest)[2] - (*widest)[1]);
    if (along < -0.02 || along > 1.02) return std::nullopt;
    for (auto& c : channels)
        if (std::abs(c[0] - (c[1] + along * (c[2] - c[1]))) > 4) return std::nullopt;
    return along;
}

// Rounds instead of truncating, so that 44 / 255.0 comes back as 44 and not possibly one level
// less.
platform::RGBA bytes(const UIColor& colour) {
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
    return {byte(colour.red), byte(colour.green), byte(colour.blue), 255};
}

// The background is the colour right behind the icon, which its antialiased edges mix with.
struct IconCase {
    const char* screen;
    const char* outlet;
    UIColor tint;
    UIColor background;
};

// GoogleTest finds this by argument lookup and uses it to name the case in failure output.
void PrintTo(const IconCase& c, std::ostream* out) {
    *out << c.screen << "." << c.outlet;
}

class TintedIcons : public AccountDetails, public ::testing::WithParamInterface<IconCase> {};

TEST_P(TintedIcons, AreDrawnWhollyInTheirColourWhateverTheFilesColour) {
    const IconCase& c = GetParam();
    std::shared_ptr<UIButton> button;
    if (std::string(c.screen) == "CashOutVC") {
        auto sheet = open();
        button = std::string(c.outlet) == "btnCopyR" ? sheet->btnCopyR.lock() : sheet->btnCopyA.lock();
    } else {
        openAddCash();
        tap("btnAmmountAction:", 5);
        finishMoving();
        button = topAs<CustomAddCashVC>()->btnCross.lock();
    }
    ASSERT_TRUE(button);
    auto icon = button->imageView();
    ASSERT_FALSE(icon->isHidden());

    const double scale = 3;
    auto frame = host.render(scale);
    CGRect rect = icon->convertRectToView(icon->bounds(), nullptr);
    ASSERT_GT(rect.width(), 0);
    int solid = 0;
    // The rectangle is in points and the frame has three pixels to a point, hence the scaling of
    // the bounds.
    for (int y = int(rect.minY() * scale); y < int(rect.maxY() * scale); ++y)
        for (int x = int(rect.minX() * scale); x < int(rect.maxX() * scale); ++x) {
            auto along = blendOf(frame->pixelBytes(x, y), bytes(c.background), bytes(c.tint));
            ASSERT_TRUE(along) << "pixel " << x << "," << y << " is not a shade of " << bytes(c.tint).g;
            // An icon that was not drawn at all would also pass the blend check, with 0
            // everywhere, so some pixels must reach the full tint.
            if (*along > 0.97) ++solid;
        }
    EXPECT_GT(solid, 30);

    // The file itself draws in white.
    auto file = UIImage::imageNamed(icon->image()->assetName());
    UIGraphicsImageRenderer renderer(file->size(), 1);
    auto drawn = renderer.image([&](platform::GraphicsContext& context) {
        file->draw(context, {{0, 0}, file->size()});
    });
    // One opaque white pixel is enough to show that the colour seen on screen comes from the tint
    // and not from the file.
    bool white = false;
    for (int y = 0; y < int(file->size().height) && !white; ++y)
        for (int x = 0; x < int(file->size().width) && !white; ++x)
            white = drawn->bitmap()->pixelBytes(x, y) == platform::RGBA{255, 255, 255, 255};
    EXPECT_TRUE(white);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TintedIcons,
                         ::testing::Values(IconCase{"CashOutVC", "btnCopyR", accentGreen,
                                                    UIColor(44 / 255.0, 44 / 255.0, 46 / 255.0)},
                                           IconCase{"CashOutVC", "btnCopyA", accentGreen,
                                                    UIColor(44 / 255.0, 44 / 255.0, 46 / 255.0)},
                                           IconCase{"CustomAddCashVC", "btnCross",
                                                    UIColor(86 / 255.0, 187 / 255.0, 85 / 255.0),
                                                    UIColor(28 / 255.0, 28 / 255.0, 30 / 255.0)}));

} // namespace
