// Every screen drawn as the window draws it: in damaged rectangles, onto a frame that still holds
// something else, first afresh and then from what the renderer kept. Each must give the pixels
// of the screen drawn whole, whatever the renderer skipped, cut out or copied instead of blending.

#include "ScreenFixture.h"
#include "platform/animation/DamageTracker.h"
#include "platform/animation/LayerRenderer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/arc_cut.h"
#include "platform/graphics/image_diff.h"
#include "screens/screen_support.h"

#include <string>
#include <utility>

namespace {

using platform::Bitmap;
using platform::GraphicsContext;
using platform::LayerRenderer;

constexpr CGRect kCanvas{0, 0, 390, 844};

// The pixels where two frames differ by more than `levels`: how many, and the first.
std::string differences(const Bitmap& expected, const Bitmap& actual,
                        int levels = platform::kPixelChannelTolerance) {
    platform::ImageDifference difference = platform::countDifferences(expected, actual, levels);
    if (difference.differing == 0) return "";
    return std::to_string(difference.differing) + " pixels differ, first at " +
           std::to_string(difference.firstX) + "," + std::to_string(difference.firstY);
}

class DamagedFrames : public ScreenFixture {
protected:
    // A screen's view laid out on the canvas, and the screen that owns it.
    std::pair<std::shared_ptr<UIViewController>, std::shared_ptr<UIView>> laidOut(const char* identifier) {
        auto screen = instantiateScreen<UIViewController>(identifier);
        auto view = screen->view();
        view->setFrame(kCanvas);
        view->layoutIfNeeded();
        return {screen, view};
    }
};

TEST_F(DamagedFrames, GiveThePixelsOfTheScreenDrawnWhole) {
    const char* identifiers[] = {
        "HomeVC",           "WalletVC",  "DollerVC",          "SearchVC",
        "ClockVC",          "AddCashVC", "CustomAddCashVC",   "AddLoaderVC",
        "AddCashSuccessVC", "CashOutVC", "SetSlideAmmountVC", "COConfirmationPOPUPVC",
        "CashOutMSGVC",     "PayVC",     "MessageVC"};
    // The whole frame twice (afresh, then from kept pixels), then bands of it whose edges cut
    // through cards, labels and shadows. (A vertical edge through a rounded corner moves Cairo's
    // antialiasing of the whole row further than a clipped edge does.)
    const CGRect pieces[] = {kCanvas, kCanvas, {0, 0, 390, 300}, {0, 300, 390, 544}, {0, 133, 390, 81.5}};
    const double now = platform::DispatchQueue::main().clock().now();
    for (double scale : {1.0, 3.0})
        for (const char* identifier : identifiers) {
            auto [screen, view] = laidOut(identifier);
            auto whole = LayerRenderer::renderToBitmap(view->layer(), scale, now);
            Bitmap frame(whole->width(), whole->height(), scale);
            LayerRenderer renderer;
            int step = 0;
            for (const CGRect& piece : pieces) {
                GraphicsContext context(frame);
                context.clearRect(piece, UIColor(1, 0, 1, 1)); // what an earlier frame left there
                renderer.render(renderer.scan(view->layer(), now), view->layer(), context, {piece});
                ASSERT_EQ(differences(*whole, frame), "")
                    << identifier << " at " << scale << "× after piece " << step;
                ++step;
            }
        }
}

// The window draws a frame a band of rows at a time into a strip that holds whatever the band
// before left; bands whose edges cut through cards, labels and shadows, at whole and fractional
// scales, must give the frame drawn whole.
TEST_F(DamagedFrames, GiveThePixelsOfTheScreenDrawnWholeBandByBand) {
    const char* identifiers[] = {
        "HomeVC", "WalletVC", "AddCashVC", "AddCashSuccessVC", "CashOutVC", "COConfirmationPOPUPVC", "PayVC"};
    const double now = platform::DispatchQueue::main().clock().now();
    for (double scale : {1.0, 1.37, 3.0})
        for (const char* identifier : identifiers) {
            auto [screen, view] = laidOut(identifier);
            auto whole = LayerRenderer::renderToBitmap(view->layer(), scale, now);
            Bitmap frame(whole->width(), whole->height(), scale);
            const int rows = 97;
            Bitmap strip(whole->width(), rows, scale);
            LayerRenderer renderer;
            platform::LayerScan scan = renderer.scan(view->layer(), now);
            for (int top = 0; top < whole->height(); top += rows) {
                {
                    GraphicsContext context(strip, top,
                                            CGSize{CGFloat(whole->width()), CGFloat(whole->height())});
                    CGRect band(0, top / scale, kCanvas.width(), rows / scale);
                    renderer.render(scan, view->layer(), context, {band.intersection(kCanvas)});
                }
                GraphicsContext(frame).copyBitmap(strip, 0, top);
            }
            ASSERT_EQ(differences(*whole, frame), "") << identifier << " at " << scale << "×";
        }
}

// The loader's spinner turns and grows: frame after frame drawn from its damage alone, the
// window must show what the frame drawn whole shows, while redrawing only around the arc's two
// ends. Cairo flattens the part of the arc stroked for a small area a little apart from the
// whole arc, which moves a few of the arc's antialiased edge pixels there (kCutArcLevels).
TEST_F(DamagedFrames, FollowATurningArcByItsEnds) {
    using platform::kCutArcLevels;
    auto [screen, view] = laidOut("AddLoaderVC");
    const double start = platform::DispatchQueue::main().clock().now();
    for (double scale : {1.0, 3.0}) {
        LayerRenderer renderer;
        platform::DamageTracker tracker(kCanvas);
        auto frame = LayerRenderer::renderToBitmap(view->layer(), scale, start);
        renderer.addAnimationDamage(renderer.scan(view->layer(), start), tracker);
        tracker.take();
        double damaged = 0;
        const int frames = 150;
        for (int i = 1; i <= frames; ++i) {
            double time = start + i / 60.0;
            platform::LayerScan scan = renderer.scan(view->layer(), time);
            renderer.addAnimationDamage(scan, tracker);
            auto rects = tracker.take();
            for (const CGRect& rect : rects)
                damaged += rect.width() * rect.height();
            {
                GraphicsContext context(*frame);
                renderer.render(scan, view->layer(), context, rects);
            }
            auto whole = LayerRenderer::renderToBitmap(view->layer(), scale, time);
            ASSERT_EQ(differences(*whole, *frame, kCutArcLevels), "")
                << "frame " << i << " at " << scale << "×";
        }
        // The arc turns in an 80-point square: its ends sweep a small part of it each frame.
        EXPECT_LT(damaged / frames, 0.25 * 80 * 80) << scale << "×";
    }
}

} // namespace

// Tab after tab, as a finger switches them, drawn as the host draws: each switch damages only
// what differs from the last screen (what the two screens paint alike first is left as it is, and
// of the tab bar only the two items), and each frame must show what the window drawn whole shows.
TEST_F(DamagedFrames, FollowTabSwitchesByWhatChanges) {
    const std::size_t tabs[] = {1, 2, 3, 4, 0, 2, 4, 1, 0};
    for (double scale : {1.0, 3.0}) {
        host.render(scale);
        for (std::size_t tab : tabs) {
            auto item = app().tabBarController->tabBar().itemFrames().at(tab);
            host.tap({item.midX(), item.midY()});
            host.settle();
            auto frame = host.render(scale);
            auto whole = LayerRenderer::renderToBitmap(host.window()->layer(), scale,
                                                       platform::DispatchQueue::main().clock().now());
            ASSERT_EQ(app().tabBarController->selectedIndex(), tab);
            ASSERT_EQ(differences(*whole, *frame), "") << "tab " << tab << " at " << scale << "×";
        }
    }
}
