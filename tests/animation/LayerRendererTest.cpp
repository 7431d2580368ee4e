#include "platform/animation/LayerRenderer.h"

#include "platform/animation/CAAnimation.h"
#include "platform/animation/CALayer.h"
#include "platform/animation/CAShapeLayer.h"
#include "platform/animation/DamageTracker.h"
#include "platform/animation/FramePipeline.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ContentRaster.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using platform::Bitmap;
using platform::GraphicsContext;
using platform::LayerRenderer;
using platform::RGBA;

namespace {

constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kWhite{255, 255, 255, 255};
// What renderToBitmap leaves where no layer has drawn.
constexpr RGBA kClear{0, 0, 0, 0};

// An opaque colour makes the layer cover what lies beneath it, which lets the renderer skip those
// layers. Tests that need the layers beneath to show pass a translucent colour or lower the
// opacity.
std::shared_ptr<CALayer> solidLayer(const CGRect& frame, UIColor colour) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(colour);
    return layer;
}

// Draws a half-transparent white square just inside the layer's bounds, counting its draws.
class HalfWhite : public CALayerDelegate {
public:
    int draws = 0;
    void drawLayer(CALayer& layer, GraphicsContext& context) override {
        ++draws;
        context.fillRect(layer.bounds().insetBy(2, 2), UIColor(1, 1, 1, 0.5));
    }
};

// It has no background, so places its sublayers do not reach stay clear.
std::shared_ptr<CALayer> rootLayer(CGSize size) {
    auto root = CALayer::layer();
    root->setFrame({{0, 0}, size});
    return root;
}

// Coordinates are pixels of the bitmap, not points: at scale 2 the point (60, 40) is probed at
// (120, 80).
struct Probe {
    int x, y;
    RGBA pixel;
};

void expectPixels(const Bitmap& bitmap, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes)
        EXPECT_EQ(bitmap.pixelBytes(p.x, p.y), p.pixel) << "at " << p.x << "," << p.y;
}

// The clock stays at its start, 0, so an animation added without a begin time begins at 0 and the
// times passed to the renderer count from there.
class LayerRendererTest : public testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<platform::VirtualClock>();
        platform::DispatchQueue::main().setClock(clock);
    }
    std::shared_ptr<platform::VirtualClock> clock;
};

TEST_F(LayerRendererTest, BackgroundIsRoundedAndTheBorderLiesInside) {
    auto root = rootLayer({120, 80});
    auto card = solidLayer({10, 10, 100, 60}, UIColor::redColor());
    card->setCornerRadius(20);
    card->setBorderWidth(4);
    card->setBorderColor(UIColor::blueColor());
    root->addSublayer(card);
    auto bitmap = LayerRenderer::renderToBitmap(*root, 2, 0);
    ASSERT_EQ(bitmap->width(), 240);
    // At scale 2 the card covers pixels 20 to 220 across and 20 to 140 down, and its border fills
    // the rows 20 to 27. Pixel (22, 22) is the point (11, 11), about 27 points from the corner's
    // centre at (30, 30) and so outside its radius of 20.
    expectPixels(*bitmap, {
                              {120, 80, kRed},   // middle of the card
                              {22, 22, kClear},  // cut off by the rounded corner
                              {120, 21, kBlue},  // the border's top edge, inside the card
                              {120, 19, kClear}, // just above the card
                              {120, 29, kRed},   // just inside the border
                              {60, 60, kRed},    // well inside the rounded corner
                          });
}

TEST_F(LayerRendererTest, ShapeLayerStrokesTheAnimatedRangeTurnedAboutItsCentre) {
    auto root = rootLayer({100, 100});
    auto shape = CAShapeLayer::layer();
    shape->setFrame({0, 0, 100, 100});
    shape->setPath(CGPath::arc({50, 50}, 40, 0, 2 * kPi, true));
    shape->setFillColor(std::nullopt);
    shape->setStrokeColor(UIColor::greenColor());
    shape->setLineWidth(6);
    // At rest the stroke is empty, so any green seen below comes from an animation.
    shape->setStrokeEnd(0);
    root->addSublayer(shape);

    // Both ends of each animation are equal, so the values hold for the group's 10 seconds and the
    // picture taken at 1 shows exactly these numbers.
    auto stroke = [](double from, double to, double turn) {
        auto group = CAAnimationGroup::animation();
        group->duration = 10;
        auto start = CABasicAnimation::animationWithKeyPath("strokeStart");
        start->fromValue = start->toValue = from;
        auto end = CABasicAnimation::animationWithKeyPath("strokeEnd");
        end->fromValue = end->toValue = to;
        auto rotation = CABasicAnimation::animationWithKeyPath("transform.rotation");
        rotation->fromValue = rotation->toValue = turn;
        group->animations = {start, end, rotation};
        return group;
    };
    struct Case {
        const char* what;
        std::shared_ptr<CAAnimation> animation;
        std::vector<double> on, off; // angles on screen, clockwise from the right
    };
    // Fractions of the path are fractions of the full turn: 0.125 to 0.5 runs from 0.25π to π, and
    // a quarter turn moves that to 0.75π to 1.5π. The probed angles lie on either side of these
    // ends, clear of the antialiased edges.
    const Case cases[] = {
        {"idle: nothing", nullptr, {}, {0, kPi / 2, kPi, 3 * kPi / 2}},
        {"0.125…0.5",
         stroke(0.125, 0.5, 0),
         {0.3 * kPi, 0.5 * kPi, 0.9 * kPi},
         {0.1 * kPi, 1.1 * kPi, 1.5 * kPi}},
        {"0.125…0.5 turned a quarter",
         stroke(0.125, 0.5, kPi / 2),
         {0.8 * kPi, kPi, 1.4 * kPi},
         {0.6 * kPi, 1.6 * kPi, 0}},
        {"0.625…1", stroke(0.625, 1, 0), {1.3 * kPi, 1.9 * kPi}, {1.2 * kPi, 0.5 * kPi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.animation) shape->addAnimation(c.animation, "spin");
        auto bitmap = LayerRenderer::renderToBitmap(*root, 1, 1);
        // Samples the middle of the stroke, which reaches from 37 to 43 points from the centre, so
        // rounding down to a pixel stays inside it. As y grows downwards, growing angles go
        // clockwise.
        auto at = [&](double angle) {
            return bitmap->pixelBytes(static_cast<int>(std::floor(50 + 40 * std::cos(angle))),
                                      static_cast<int>(std::floor(50 + 40 * std::sin(angle))));
        };
        for (double angle : c.on)
            EXPECT_EQ(at(angle), kGreen) << angle / kPi << "π";
        for (double angle : c.off)
            EXPECT_EQ(at(angle), kClear) << angle / kPi << "π";
        // Leaves the shape at rest again, so that the next case does not draw with this one's
        // values.
        shape->removeAllAnimations();
    }
}

TEST_F(LayerRendererTest, OpacityCompositesTheSubtreeAsOne) {
    auto root = rootLayer({60, 20});
    auto group = CALayer::layer();
    group->setFrame({0, 0, 60, 20});
    group->setOpacity(0.5);
    group->addSublayer(solidLayer({0, 0, 40, 20}, UIColor::blueColor()));
    group->addSublayer(solidLayer({20, 0, 40, 20}, UIColor::redColor()));
    root->addSublayer(group);
    auto bitmap = LayerRenderer::renderToBitmap(*root, 1, 0);
    // Where they overlap only the red shows, at half strength: no blue shines through.
    RGBA overlap = bitmap->pixelBytes(30, 10);
    EXPECT_EQ(overlap.r, 255);
    EXPECT_EQ(overlap.b, 0);
    // Half of 255 falls between 127 and 128, so either may come out. The red above reads 255
    // because pixelBytes gives the colour without its alpha multiplied in.
    EXPECT_NEAR(overlap.a, 128, 1);
}

TEST_F(LayerRendererTest, HiddenTransparentAndMaskedContentIsNotDrawn) {
    struct Case {
        const char* what;
        bool hidden;
        float opacity;
        bool masks;
        RGBA inside, outside;
    };
    const Case cases[] = {
        {"plain", false, 1, false, kRed, kRed},
        {"hidden", true, 1, false, kClear, kClear},
        {"opacity 0", false, 0, false, kClear, kClear},
        {"masked", false, 1, true, kRed, kClear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = rootLayer({100, 100});
        auto parent = CALayer::layer();
        parent->setFrame({0, 0, 50, 50});
        parent->setHidden(c.hidden);
        parent->setOpacity(c.opacity);
        parent->setMasksToBounds(c.masks);
        // The child reaches from 25 to 75 while its parent ends at 50: (40, 40) lies inside both
        // and (60, 60) only in the child, so masking shows in the second probe alone.
        parent->addSublayer(solidLayer({25, 25, 50, 50}, UIColor::redColor()));
        root->addSublayer(parent);
        auto bitmap = LayerRenderer::renderToBitmap(*root, 1, 0);
        expectPixels(*bitmap, {{40, 40, c.inside}, {60, 60, c.outside}});
    }
}

TEST_F(LayerRendererTest, DamageLimitsDrawingToItsArea) {
    auto root = rootLayer({100, 50});
    root->addSublayer(solidLayer({0, 0, 50, 50}, UIColor::redColor()));
    root->addSublayer(solidLayer({50, 0, 50, 50}, UIColor::blueColor()));
    Bitmap bitmap(100, 50);
    bitmap.fill(UIColor::whiteColor());
    GraphicsContext context(bitmap);
    LayerRenderer renderer;
    renderer.render(renderer.scan(*root, 0), *root, context, {CGRect(10, 10, 20.5, 20)});
    expectPixels(bitmap,
                 {{20, 20, kRed}, {30, 20, kRed}, {5, 5, kWhite}, {31, 20, kWhite}, {70, 20, kWhite}});
    // Only the red layer: it covers the area, so the root beneath it is not drawn there, and the
    // blue one lies outside.
    EXPECT_EQ(renderer.layersDrawn(), 1);

    renderer.render(*root, context, 0);
    expectPixels(bitmap, {{5, 5, kRed}, {70, 20, kBlue}});
    EXPECT_EQ(renderer.layersDrawn(), 3);
}

TEST_F(LayerRendererTest, ShadowsFallBeneathTheShapeOrTheContent) {
    for (bool withBackground : {true, false}) {
        SCOPED_TRACE(withBackground ? "from the background" : "from the content");
        auto root = rootLayer({100, 100});
        auto card = CALayer::layer();
        card->setFrame({20, 20, 60, 40});
        // A layer with a background casts the shadow of its own shape. Without one, the shadow has
        // to come from what its sublayers draw, and both must look the same here.
        if (withBackground)
            card->setBackgroundColor(UIColor::whiteColor());
        else
            card->addSublayer(solidLayer({0, 0, 60, 40}, UIColor::whiteColor()));
        card->setShadowOpacity(1);
        card->setShadowOffset({0, 10});
        card->setShadowRadius(4);
        root->addSublayer(card);
        auto bitmap = LayerRenderer::renderToBitmap(*root, 1, 0);
        // The card covers 20 to 60 down and its shadow, 10 lower, 30 to 70. Row 65 is therefore
        // shadow alone, row 71 lies in the blur just past its edge, and row 90 is beyond the
        // blur's reach.
        RGBA below = bitmap->pixelBytes(50, 65);
        EXPECT_GT(below.a, 200);
        EXPECT_EQ(below.r, 0);
        EXPECT_GT(bitmap->pixelBytes(50, 71).a, 0);   // blurred past the edge…
        EXPECT_LT(bitmap->pixelBytes(50, 71).a, 200); // …fading out
        EXPECT_EQ(bitmap->pixelBytes(50, 90), kClear);
        EXPECT_EQ(bitmap->pixelBytes(50, 40), kWhite); // the card stays on top
    }
}

TEST_F(LayerRendererTest, RotationTurnsALayerAboutItsAnchorPoint) {
    auto root = rootLayer({100, 100});
    auto bar = solidLayer({30, 40, 40, 20}, UIColor::redColor()); // centred on (50, 50)
    root->addSublayer(bar);
    auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation");
    turn->fromValue = turn->toValue = kPi / 2;
    turn->duration = 1;
    bar->addAnimation(turn, "turn");
    auto during = LayerRenderer::renderToBitmap(*root, 1, 0.5);
    // Upright, the bar covers 40 to 60 across and 30 to 70 down; at rest it is the other way
    // round. Each probe lies in only one of the two shapes, so together they tell which was drawn.
    expectPixels(*during, {{50, 65, kRed}, {65, 50, kClear}});
    auto after = LayerRenderer::renderToBitmap(*root, 1, 1.5);
    expectPixels(*after, {{50, 65, kClear}, {65, 50, kRed}});
    EXPECT_FALSE(bar->hasAnimations()); // pruned as it was drawn
}

// Draws its text through the context, which records what it was asked to draw.
class TextDelegate : public CALayerDelegate {
public:
    void drawLayer(CALayer& layer, GraphicsContext& context) override {
        platform::TextLayout text;
        text.setText("$25");
        context.drawText(text, layer.bounds());
    }
};

TEST_F(LayerRendererTest, DelegatesDrawTheirContentAndItsTextsAreRecorded) {
    TextDelegate delegate;
    auto root = rootLayer({60, 30});
    auto label = CALayer::layer();
    label->setFrame({0, 0, 60, 30});
    label->setDelegate(&delegate);
    root->addSublayer(label);
    label->setHidden(true);
    root->addSublayer(CALayer::layer()); // an empty sibling
    Bitmap bitmap(60, 30);
    GraphicsContext context(bitmap);
    // The hidden label must not reach the context at all. The same context is used again once it
    // is shown, so exactly one entry proves that the first pass recorded nothing.
    LayerRenderer().render(*root, context, 0);
    EXPECT_TRUE(context.drawnTexts().empty());
    label->setHidden(false);
    LayerRenderer().render(*root, context, 0);
    EXPECT_EQ(context.drawnTexts(), std::vector<std::string>{"$25"});
}

// Fills a band far wider than any surface can be, across the layer.
class WideBandDelegate : public CALayerDelegate {
public:
    void drawLayer(CALayer& layer, GraphicsContext& context) override {
        context.fillRect({-100'000, layer.bounds().midY() - 5, 200'000, 10}, UIColor::redColor());
    }
};

TEST_F(LayerRendererTest, ContentFarBeyondItsLayerIsLeftOutNotKept) {
    WideBandDelegate delegate;
    auto root = rootLayer({60, 30});
    auto band = CALayer::layer();
    band->setFrame({10, 0, 40, 30});
    band->setDelegate(&delegate);
    root->addSublayer(band);
    for (double scale : {1.0, 3.0}) {
        SCOPED_TRACE(scale);
        // Kept, the band would be 600,000 pixels wide; what the root shows of it is drawn.
        auto bitmap = LayerRenderer::renderToBitmap(*root, scale, 0);
        const int middle = static_cast<int>(15 * scale);
        expectPixels(*bitmap, {{0, middle, kRed}, {bitmap->width() - 1, middle, kRed}, {0, 0, kClear}});
    }
}

TEST_F(LayerRendererTest, AnimationDamageCoversWhereAnimatedLayersAreAndWere) {
    auto root = rootLayer({390, 844});
    auto spinner = CAShapeLayer::layer();
    spinner->setFrame({100, 200, 50, 50});
    root->addSublayer(spinner);
    auto slide = CABasicAnimation::animationWithKeyPath("position.y");
    slide->fromValue = 225;
    slide->toValue = 525;
    slide->duration = 1;
    spinner->addAnimation(slide, "slide");

    LayerRenderer renderer;
    platform::DamageTracker tracker({0, 0, 390, 844});
    Bitmap frame(390, 844);
    // As a window draws: each frame at the damage its time brings.
    auto draw = [&](double time, const std::vector<CGRect>& damage) {
        GraphicsContext context(frame);
        renderer.render(renderer.scan(*root, time), *root, context, damage);
    };
    renderer.addAnimationDamage(renderer.scan(*root, 0), tracker);
    auto first = tracker.take();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].contains(CGRect(100, 200, 50, 50)));
    EXPECT_LT(first[0].width(), 60);
    draw(0, first);

    renderer.addAnimationDamage(renderer.scan(*root, 0.5), tracker);
    auto second = tracker.take();
    ASSERT_EQ(second.size(), 2u); // where it was and where it is
    EXPECT_TRUE(second[1].contains(CGRect(100, 350, 50, 50)));
    draw(0.5, second);

    spinner->removeAllAnimations();
    tracker.take();
    renderer.addAnimationDamage(renderer.scan(*root, 1), tracker);
    EXPECT_EQ(tracker.take().size(), 1u); // the last place it was drawn
    renderer.addAnimationDamage(renderer.scan(*root, 1.5), tracker);
    EXPECT_TRUE(tracker.empty());
}

} // namespace

namespace {

// Counts its drawings, so a test sees when kept pixels stand in for drawing.
class CountingDelegate : public CALayerDelegate {
public:
    int draws = 0;
    void drawLayer(CALayer& layer, GraphicsContext& context) override {
        ++draws;
        // The rim of 2 points is left out so that the layer's background can show around the
        // drawing.
        context.fillRect(layer.bounds().insetBy(2, 2), UIColor::whiteColor());
    }
};

// from and to are values of position.y, the middle of a layer that keeps the default anchor, not
// its top. The slide runs from 1 to 2, and a from larger than to makes it go up.
std::shared_ptr<CABasicAnimation> slideDown(CGFloat from, CGFloat to) {
    auto slide = CABasicAnimation::animationWithKeyPath("position.y");
    slide->fromValue = from;
    slide->toValue = to;
    slide->duration = 1;
    slide->beginTime = 1;
    return slide;
}

// Overlapping rectangles count more than once, so the sum is never less than the area they cover,
// and a limit on it also holds for that area.
CGFloat totalArea(const std::vector<CGRect>& rects) {
    CGFloat area = 0;
    for (const CGRect& r : rects)
        area += r.width() * r.height();
    return area;
}

} // namespace

TEST_F(LayerRendererTest, ContentIsDrawnOnceUntilItChangesOrItsSizeDoes) {
    CountingDelegate delegate;
    auto root = rootLayer({100, 100});
    auto label = CALayer::layer();
    label->setFrame({10, 10, 40, 20});
    label->setDelegate(&delegate);
    root->addSublayer(label);
    auto bitmap = std::make_unique<Bitmap>(200, 200, 2);
    // One renderer keeps what it drew from one frame to the next.
    LayerRenderer renderer;
    auto frame = [&] {
        GraphicsContext context(*bitmap);
        renderer.render(renderer.scan(*root, 0), *root, context, {CGRect(0, 0, 100, 100)});
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        int draws;
    };
    const Step steps[] = {
        {"the first frame draws it", [] {}, 1},
        {"another frame shows what was kept", [] {}, 1},
        {"a move by whole pixels keeps it",
         [&] {
             label->setPosition({40, 40});
         },
         1},
        {"a new colour around it keeps it", [&] { label->setBackgroundColor(UIColor::blueColor()); }, 1},
        {"setNeedsDisplay draws it again", [&] { label->setNeedsDisplay(); }, 2},
        {"a move by part of a pixel draws it again",
         [&] {
             label->setPosition({40.25, 40});
         },
         3},
        {"a new size draws it again",
         [&] {
             label->setBounds({0, 0, 50, 20});
         },
         4},
        {"a new scale draws it again", [&] { bitmap = std::make_unique<Bitmap>(300, 300, 3); }, 5},
    };
    for (const Step& step : steps) {
        step.change();
        frame();
        EXPECT_EQ(delegate.draws, step.draws) << step.what;
    }
    expectPixels(*bitmap, {{121, 120, kWhite}});
}

// A kept drawing over one opaque colour is kept flattened over it, in place of its translucent
// pixels. Shown over another colour it must not show the old one through: it is drawn again,
// once, and from then on blended over whatever lies beneath.
TEST_F(LayerRendererTest, AFlattenedDrawingShownOverANewColourIsDrawnAgainOnceAndThenBlended) {
    LayerRenderer renderer;
    auto render = [&renderer](CALayer& root) {
        auto bitmap = std::make_unique<Bitmap>(80, 80, 2);
        GraphicsContext context(*bitmap);
        renderer.render(renderer.scan(root, 0), root, context, {CGRect(0, 0, 40, 40)});
        return bitmap;
    };
    HalfWhite delegate;
    auto root = rootLayer({40, 40});
    auto label = solidLayer({0, 0, 40, 40}, UIColor::blueColor());
    label->setDelegate(&delegate);
    root->addSublayer(label);
    struct Step {
        UIColor background;
        int draws;
    };
    const Step steps[] = {{UIColor::blueColor(), 1},
                          {UIColor::blueColor(), 1},
                          {UIColor::redColor(), 2},
                          {UIColor::greenColor(), 2},
                          {UIColor::blueColor(), 2}};
    for (const Step& step : steps) {
        label->setBackgroundColor(step.background);
        auto shown = render(*root);
        EXPECT_EQ(delegate.draws, step.draws);
        // The same drawing made afresh over the same colour.
        HalfWhite fresh;
        auto referenceRoot = rootLayer({40, 40});
        auto reference = solidLayer({0, 0, 40, 40}, step.background);
        reference->setDelegate(&fresh);
        referenceRoot->addSublayer(reference);
        auto expected = render(*referenceRoot);
        for (int y = 0; y < 80; y += 6)
            for (int x = 0; x < 80; x += 6)
                ASSERT_EQ(shown->pixelBytes(x, y), expected->pixelBytes(x, y))
                    << x << "," << y << " after " << step.draws << " draws";
    }
}

// A drawing over a colour known to lie beneath it is copied, flattened over that colour. Opaque
// fills make their colour known, but only where they are the last thing drawn and where the clip
// let them reach; anywhere else the drawing must still blend over what is really there.
TEST_F(LayerRendererTest, DrawingsAreFlattenedOnlyOverAFillKnownToLieBeneath) {
    struct Case {
        const char* name;
        // Places the drawing in a scene under a black root.
        std::function<void(CALayer& root, const std::shared_ptr<CALayer>& drawing)> build;
        bool flattened;
    };
    auto card = [] { return solidLayer({5, 5, 50, 50}, UIColor::blueColor()); };
    const Case cases[] = {
        {"on a rounded card",
         [&](CALayer& root, const std::shared_ptr<CALayer>& drawing) {
             auto rounded = card();
             rounded->setCornerRadius(8);
             root.addSublayer(rounded);
             rounded->addSublayer(drawing);
             drawing->setFrame({5, 10, 30, 20});
         },
         true},
        {"over a translucent layer drawn on the card",
         [&](CALayer& root, const std::shared_ptr<CALayer>& drawing) {
             root.addSublayer(card());
             root.addSublayer(solidLayer({5, 5, 50, 25}, UIColor(1, 0, 0, 0.5)));
             root.addSublayer(drawing);
             drawing->setFrame({10, 10, 30, 20});
         },
         false},
        {"where a clip cut the card away",
         [&](CALayer& root, const std::shared_ptr<CALayer>& drawing) {
             auto clip = CALayer::layer();
             clip->setFrame({0, 0, 30, 60});
             clip->setMasksToBounds(true);
             clip->addSublayer(solidLayer({0, 0, 60, 60}, UIColor::blueColor()));
             root.addSublayer(clip);
             root.addSublayer(drawing);
             drawing->setFrame({34, 10, 20, 20});
         },
         false},
        {"inside a translucent group",
         [&](CALayer& root, const std::shared_ptr<CALayer>& drawing) {
             auto group = CALayer::layer();
             group->setFrame({0, 0, 60, 60});
             group->setOpacity(0.5);
             auto inside = card();
             group->addSublayer(inside);
             inside->addSublayer(drawing);
             root.addSublayer(group);
             drawing->setFrame({10, 10, 30, 20});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HalfWhite delegate, referenceDelegate;
        auto scene = [&](CALayerDelegate& drawn) {
            auto root = solidLayer({0, 0, 60, 60}, UIColor::blackColor());
            auto drawing = CALayer::layer();
            drawing->setDelegate(&drawn);
            c.build(*root, drawing);
            return std::pair{root, drawing};
        };
        auto [root, drawing] = scene(delegate);
        auto reference = scene(referenceDelegate).first;
        // Drawn whole without damage, nothing is known beneath anything: every drawing blends.
        Bitmap expected(120, 120, 2), shown(120, 120, 2);
        {
            GraphicsContext context(expected);
            LayerRenderer().render(*reference, context, 0);
        }
        shown.fill(UIColor::greenColor()); // what an earlier frame left
        LayerRenderer renderer;
        for (int frame = 0; frame < 2; ++frame) {
            GraphicsContext context(shown);
            renderer.render(renderer.scan(*root, 0), *root, context, {CGRect(0, 0, 60, 60)});
        }
        const platform::RenderCache::Kept* entry = renderer.cache().find(*drawing);
        ASSERT_TRUE(entry);
        const auto& kept = entry->content;
        ASSERT_TRUE(kept);
        EXPECT_EQ(!kept->canShowOver(std::nullopt), c.flattened);
        int differing = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                differing += shown.pixelBytes(x, y) != expected.pixelBytes(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// With no one opaque layer under the whole damaged area, the area is cleared only where no opaque
// layer paints whole pixels, and fills over a colour already painted there are left out: the
// pixels still equal the scene drawn whole into a clear frame, whatever an earlier frame left.
TEST_F(LayerRendererTest, AnAreaNoOneLayerCoversIsClearedOnlyWhereNothingOpaquePaints) {
    struct Case {
        const char* name;
        std::function<void(CALayer& root, CALayerDelegate& drawn)> build;
    };
    auto drawing = [](CALayerDelegate& drawn, const CGRect& frame) {
        auto layer = CALayer::layer();
        layer->setDelegate(&drawn);
        layer->setFrame(frame);
        return layer;
    };
    const Case cases[] = {
        {"two halves that meet, a drawing across the seam",
         [&](CALayer& root, CALayerDelegate& drawn) {
             root.addSublayer(solidLayer({0, 0, 100, 50}, UIColor::blueColor()));
             root.addSublayer(solidLayer({0, 50, 100, 50}, UIColor::redColor()));
             root.addSublayer(drawing(drawn, {20, 30, 60, 40}));
         }},
        {"two layers with a gap between edges that fall inside pixels",
         [&](CALayer& root, CALayerDelegate&) {
             root.addSublayer(solidLayer({0, 0, 100, 33.3}, UIColor::blueColor()));
             root.addSublayer(solidLayer({0, 66.7, 100, 33.3}, UIColor::greenColor()));
         }},
        {"a screen and a list of its colour, rows of another, a drawing on the list",
         [&](CALayer& root, CALayerDelegate& drawn) {
             auto screen = solidLayer({0, 0, 100, 80}, UIColor::blackColor());
             auto list = solidLayer({0, 10, 100, 70}, UIColor::blackColor());
             list->addSublayer(solidLayer({0, 0, 100, 30}, UIColor::blueColor()));
             list->addSublayer(drawing(drawn, {10, 35, 80, 30}));
             screen->addSublayer(list);
             root.addSublayer(screen);
             root.addSublayer(solidLayer({0, 80, 100, 20}, UIColor::greenColor()));
         }},
        {"a rounded card alone",
         [&](CALayer& root, CALayerDelegate&) {
             auto card = solidLayer({10, 10, 80, 80}, UIColor::blueColor());
             card->setCornerRadius(20);
             root.addSublayer(card);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HalfWhite delegate, referenceDelegate;
        auto root = rootLayer({100, 100}), reference = rootLayer({100, 100});
        c.build(*root, delegate);
        c.build(*reference, referenceDelegate);
        Bitmap expected(200, 200, 2), shown(200, 200, 2);
        {
            GraphicsContext context(expected);
            LayerRenderer().render(*reference, context, 0);
        }
        shown.fill(UIColor(1, 0, 1, 1)); // what an earlier frame left
        LayerRenderer renderer;
        for (int frame = 0; frame < 2; ++frame) {
            GraphicsContext context(shown);
            renderer.render(renderer.scan(*root, 0), *root, context, {CGRect(0, 0, 100, 100)});
        }
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                differing += shown.pixelBytes(x, y) != expected.pixelBytes(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(LayerRendererTest, DrawingStartsAtTheOpaqueLayerThatCoversTheDamage) {
    auto root = rootLayer({100, 100});
    auto below = solidLayer({0, 0, 100, 100}, UIColor::redColor());
    CountingDelegate hidden;
    below->setDelegate(&hidden);
    auto screen = solidLayer({0, 0, 100, 100}, UIColor::blackColor());
    auto sameColour = solidLayer({0, 0, 100, 50}, UIColor::blackColor());
    auto dot = solidLayer({40, 40, 20, 20}, UIColor::greenColor());
    root->addSublayer(below);
    root->addSublayer(screen);
    screen->addSublayer(sameColour);
    sameColour->addSublayer(dot);
    Bitmap full(100, 100), damaged(100, 100);
    damaged.fill(UIColor::blueColor()); // what an earlier frame left
    {
        GraphicsContext context(full);
        LayerRenderer().render(*root, context, 0);
    }
    hidden.draws = 0;
    below->setNeedsDisplay();
    LayerRenderer renderer;
    {
        GraphicsContext context(damaged);
        renderer.render(renderer.scan(*root, 0), *root, context, {CGRect(0, 0, 100, 100)});
    }
    EXPECT_EQ(hidden.draws, 0) << "a covered layer draws nothing";
    EXPECT_EQ(renderer.layersDrawn(), 3); // the screen, the black fill it makes redundant and the dot
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 100; x += 7)
            ASSERT_EQ(damaged.pixelBytes(x, y), full.pixelBytes(x, y)) << x << "," << y;
}

TEST_F(LayerRendererTest, AnAnimationUnderAnOpaqueLayerDamagesNothingAndWakesNoOne) {
    auto root = rootLayer({390, 844});
    auto spinner = CAShapeLayer::layer();
    spinner->setFrame({100, 200, 50, 50});
    root->addSublayer(spinner);
    auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation");
    turn->fromValue = 0;
    turn->toValue = 6;
    turn->duration = 1;
    turn->repeatCount = CAAnimation::infinity;
    spinner->addAnimation(turn, "turn");
    auto cover = solidLayer({0, 0, 390, 844}, UIColor::blackColor());

    LayerRenderer renderer;
    platform::DamageTracker tracker({0, 0, 390, 844});
    EXPECT_EQ(renderer.scan(*root, 0.5).nextChange(), 0.5);
    root->addSublayer(cover);
    renderer.addAnimationDamage(renderer.scan(*root, 0.5), tracker);
    EXPECT_TRUE(tracker.empty());
    EXPECT_EQ(renderer.scan(*root, 0.5).nextChange(), std::numeric_limits<double>::infinity());
    cover->setOpacity(0.5); // a translucent layer covers nothing
    renderer.addAnimationDamage(renderer.scan(*root, 0.6), tracker);
    EXPECT_FALSE(tracker.empty());
}

TEST_F(LayerRendererTest, ASheetOfColourThatSlidesDamagesOnlyTheStripsItUncoversAndCovers) {
    auto root = rootLayer({390, 844});
    auto dim = solidLayer({0, 0, 390, 844}, UIColor(0, 0, 0, 0.7));
    auto card = solidLayer({0, 444, 390, 400}, UIColor::whiteColor());
    dim->addSublayer(card);
    root->addSublayer(dim);
    dim->addAnimation(slideDown(422 + 844, 422), "slide");
    LayerRenderer renderer;
    {
        Bitmap bitmap(390, 844);
        GraphicsContext context(bitmap);
        renderer.render(*root, context, 1.5); // learns that the dim draws nothing of its own
    }
    platform::DamageTracker tracker({0, 0, 390, 844}, 64);
    renderer.addAnimationDamage(renderer.scan(*root, 1.9), tracker);
    tracker.take();
    renderer.addAnimationDamage(renderer.scan(*root, 1.92), tracker);
    auto damage = tracker.take();
    // The dim moved 16.9 points up: its strip, and the card where it was and where it is; the
    // dim's whole area from its top down would be over 90 % of the screen.
    EXPECT_LT(totalArea(damage), 390 * 844 * 0.5);
    EXPECT_TRUE(std::any_of(damage.begin(), damage.end(),
                            [](const CGRect& r) { return r.contains(CGRect(0, 68, 390, 16)); }));
}

// A root layer drawn as a window draws it, through the frame pipeline: each frame where the
// damage of its moment falls, on pixels that keep the frames before.
struct WindowFrames {
    explicit WindowFrames(std::shared_ptr<CALayer> root, double scale = 1)
        : root(std::move(root)),
          scale(scale), frame{int(std::lround(390 * scale)), int(std::lround(844 * scale)), scale} {
        pipeline.follow(this->root);
    }
    // The rectangles drawn.
    std::vector<CGRect> draw(double time) {
        GraphicsContext context(frame);
        return pipeline.draw(context, time);
    }
    // Whether the pixels are those of the layers drawn whole at time, sampled every step pixels.
    testing::AssertionResult showWhole(double time, int step = 2) const {
        auto whole = LayerRenderer::renderToBitmap(*root, scale, time);
        for (int y = 0; y < frame.height(); y += step)
            for (int x = 0; x < frame.width(); x += step)
                if (frame.pixelBytes(x, y) != whole->pixelBytes(x, y))
                    return testing::AssertionFailure() << "the frames differ at " << x << "," << y;
        return testing::AssertionSuccess();
    }
    std::shared_ptr<CALayer> root;
    double scale;
    platform::FramePipeline pipeline{CGRect(0, 0, 390, 844)};
    Bitmap frame;
};

// A sheet over a blue screen, drawn whole while it moves (its corners are rounded), not followed
// by the strips it uncovers and covers.
std::shared_ptr<CALayer> screenWithSheet(std::shared_ptr<CALayer>& sheet) {
    auto root = rootLayer({390, 844});
    root->setBackgroundColor(UIColor::blueColor());
    // At rest the sheet covers 344 to 844, so its middle is at 594, the resting value in the
    // slides below.
    sheet = solidLayer({0, 344, 390, 500}, UIColor::whiteColor());
    sheet->setCornerRadius(12);
    sheet->addSublayer(solidLayer({20, 20, 100, 40}, UIColor::redColor()));
    root->addSublayer(sheet);
    return root;
}

// A sheet slides up and its animation is taken away, as a presentation ends: early, while the
// last frame showed it short of its place, or once the last frame showed it where it rests. The
// frames must show the screen drawn whole; and when the sheet already showed at rest, its end
// must damage nothing.
TEST_F(LayerRendererTest, AMoveThatEndsWhereTheLayerWasLastShownDamagesNothing) {
    struct Case {
        const char* name;
        double removedAt; // the animation runs from 1 to 2
        bool damagesOnRemoval;
    };
    for (const Case& c : {Case{"short of its place", 1.85, true}, Case{"at rest", 2.05, false}}) {
        std::shared_ptr<CALayer> sheet;
        WindowFrames window(screenWithSheet(sheet));
        auto slide = slideDown(594 + 500, 594);
        slide->timingFunction = CAMediaTimingFunction::functionWithName(CAMediaTimingFunction::Name::EaseOut);
        slide->setRemovedOnCompletion(false);
        sheet->addAnimation(slide, "slide");
        double time = 1;
        for (; time < c.removedAt; time += 1 / 60.0)
            window.draw(time);
        sheet->removeAnimationForKey("slide");
        EXPECT_EQ(window.draw(time).empty(), !c.damagesOnRemoval) << c.name;
        EXPECT_TRUE(window.showWhole(time)) << c.name;
    }
}

// One screen taken away and another put in its place, as a tab switch does. What both paint alike
// from their start (the white background) is left as it is, and only what follows it is damaged:
// each screen's rounded card, also when the screen takes its background only once it arrived. A
// screen whose background differs, or one that fades in as it arrives, damages all it paints. The
// frames must show the window drawn whole.
TEST_F(LayerRendererTest, AScreenInAnothersPlaceDamagesOnlyWhatFollowsWhatBothPaintAlike) {
    struct Case {
        const char* name;
        UIColor background;
        std::optional<UIColor> backgroundOnceIn;
        bool fadesIn;
        // What the arriving screen gets beside its card: before it arrives, or after, in the frame.
        std::function<void(CALayer&)> before, after;
        std::vector<CGRect> damage;
    };
    const UIColor grey(0.9, 0.9, 0.9, 1);
    // Where either card is, apart.
    const std::vector<CGRect> cards{{19, 99, 102, 42}, {199, 299, 102, 42}};
    auto nothing = [](CALayer&) {};
    const Case cases[] = {
        {"the same background", UIColor::whiteColor(), std::nullopt, false, nothing, nothing, cards},
        {"the same background once in", grey, UIColor::whiteColor(), false, nothing, nothing, cards},
        {"another background", grey, std::nullopt, false, nothing, nothing, {{0, 0, 390, 762}}},
        {"fading in", UIColor::whiteColor(), std::nullopt, true, nothing, nothing, {{0, 0, 390, 762}}},
        // A band of the background's colour over the card repaints the card's place alike.
        {"a fill alike over what differs", UIColor::whiteColor(), std::nullopt, false,
         [](CALayer& screen) {
             screen.addSublayer(solidLayer({0, 280, 390, 80}, UIColor::whiteColor()));
         },
         nothing, cards},
        // As a table adds its cells once it is shown: they are read with the screen.
        {"a row added once it arrived", UIColor::whiteColor(), std::nullopt, false, nothing,
         [](CALayer& screen) {
             screen.addSublayer(solidLayer({0, 500, 390, 60}, UIColor::whiteColor()));
         },
         cards},
    };
    auto card = [](const CGRect& frame, UIColor colour) {
        auto layer = solidLayer(frame, colour);
        layer->setCornerRadius(4);
        return layer;
    };
    for (const Case& c : cases) {
        auto root = rootLayer({390, 844});
        root->setBackgroundColor(UIColor::blueColor());
        auto content = rootLayer({390, 761});
        root->addSublayer(content);
        root->addSublayer(solidLayer({0, 761, 390, 83}, UIColor::grayColor()));
        auto first = solidLayer({0, 0, 390, 761}, UIColor::whiteColor());
        first->addSublayer(card({20, 100, 100, 40}, UIColor::redColor()));
        content->addSublayer(first);
        WindowFrames window(root);
        window.draw(1);

        auto second = solidLayer({0, 0, 390, 761}, c.background);
        second->addSublayer(card({200, 300, 100, 40}, UIColor::greenColor()));
        c.before(*second);
        if (c.fadesIn) {
            auto fade = CABasicAnimation::animationWithKeyPath("opacity");
            fade->fromValue = 0;
            fade->toValue = 1;
            fade->duration = 1;
            fade->beginTime = 1;
            second->addAnimation(fade, "fade");
        }
        first->removeFromSuperlayer();
        content->addSublayer(second);
        c.after(*second);
        if (c.backgroundOnceIn) second->setBackgroundColor(*c.backgroundOnceIn);
        EXPECT_EQ(window.draw(1.5), c.damage) << c.name;
        EXPECT_TRUE(window.showWhole(1.5)) << c.name;
    }
}

// Draws its text centred in its bounds, as a label does.
class CentredTextDelegate : public CALayerDelegate {
public:
    void drawLayer(CALayer& layer, GraphicsContext& context) override {
        platform::TextLayout layout;
        layout.setText(text);
        layout.setFont(UIFont::systemFontOfSize(56, UIFontWeight::Bold));
        layout.setAlignment(NSTextAlignment::Center);
        layout.setTextColor(UIColor::whiteColor());
        context.drawText(layout, layer.bounds());
    }
    std::string text = "$0";
};

// A wide label whose text changes, as the amount does under the keypad: its frame damages only
// where the old text or the new one lies, unless the label paints more than its text or moves;
// every pixel of the frame is that of the screen drawn whole.
TEST_F(LayerRendererTest, ALabelWhoseTextChangesDamagesOnlyWhereItsOldAndNewTextLie) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        std::function<void(CALayer& label, CALayer& sheet)> alsoChange;
        bool narrow;
    };
    auto nothing = [](CALayer&, CALayer&) {};
    const Case cases[] = {
        {"a longer text", "$0", "$12.5", nothing, true},
        {"a shorter text", "$12.5", "$1", nothing, true},
        {"no text", "$1", "", nothing, true},
        {"moved as well", "$0", "$12",
         [](CALayer& label, CALayer&) {
             label.setPosition({195, 240});
         },
         false},
        {"with a background", "$0", "$12",
         [](CALayer& label, CALayer&) { label.setBackgroundColor(UIColor::grayColor()); }, false},
        {"on a sheet that slides", "$0", "$12",
         [](CALayer&, CALayer& sheet) { sheet.addAnimation(slideDown(422 + 100, 422), "slide"); }, false},
    };
    const CGRect frame{24, 160, 342, 68};
    for (double scale : {1.0, 3.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            CentredTextDelegate drawn;
            drawn.text = c.before;
            auto root = rootLayer({390, 844});
            root->setBackgroundColor(UIColor::blackColor());
            auto sheet = solidLayer({0, 0, 390, 844}, UIColor::blackColor());
            root->addSublayer(sheet);
            auto label = CALayer::layer();
            label->setFrame(frame);
            label->setDelegate(&drawn);
            sheet->addSublayer(label);
            WindowFrames window(root, scale);
            window.draw(1);
            drawn.text = c.after;
            label->setNeedsDisplay();
            c.alsoChange(*label, *sheet);
            std::vector<CGRect> damage = window.draw(1.0);
            ASSERT_FALSE(damage.empty());
            CGRect bounds = damage[0];
            for (const CGRect& rect : damage)
                bounds = bounds.unionWith(rect);
            if (c.narrow) {
                EXPECT_TRUE(frame.contains(bounds));
                EXPECT_LT(bounds.width(), frame.width() / 2);
            } else {
                EXPECT_TRUE(bounds.contains(frame.intersection(CGRect(0, 0, 390, 844))));
            }
            EXPECT_TRUE(window.showWhole(1.0, 1));
        }
}

// Two screens take turns, one with a card that casts a wide, faint shadow. The shadow's rim,
// where its coverage is too faint to change a pixel, is left out of the damage, whether its mask
// was drawn before or not; every pixel of each frame is still that of the screen drawn whole.
TEST_F(LayerRendererTest, AScreenInAnothersPlaceDamagesAShadowOnlyAsFarAsItChangesPixels) {
    const CGRect cardFrame{40, 100, 310, 200};
    for (double scale : {1.0, 3.0}) {
        auto root = rootLayer({390, 844});
        auto content = rootLayer({390, 761});
        root->addSublayer(content);
        auto plain = solidLayer({0, 0, 390, 761}, UIColor::blackColor());
        plain->addSublayer(solidLayer({60, 400, 270, 40}, UIColor::whiteColor()));
        auto withCard = solidLayer({0, 0, 390, 761}, UIColor::blackColor());
        auto card = solidLayer(cardFrame, UIColor(0.1, 0.5, 0.2, 1));
        card->setCornerRadius(16);
        card->setShadowColor(UIColor(0.05, 0.7, 0.28, 1));
        card->setShadowOpacity(0.35f);
        card->setShadowRadius(16);
        card->setShadowOffset(CGSize{0, 8});
        withCard->addSublayer(card);
        content->addSublayer(plain);
        WindowFrames window(root, scale);
        window.draw(1);
        double time = 1;
        for (int turn = 0; turn < 3; ++turn) {
            auto [from, to] = turn % 2 == 0 ? std::pair(plain, withCard) : std::pair(withCard, plain);
            from->removeFromSuperlayer();
            content->addSublayer(to);
            time += 0.5;
            CGRect reach = card->visualBounds().offsetBy(cardFrame.minX(), cardFrame.minY());
            for (const CGRect& rect : window.draw(time)) {
                EXPECT_GT(rect.minX(), reach.minX() + 4) << "scale " << scale << ", turn " << turn;
                EXPECT_LT(rect.maxX(), reach.maxX() - 4) << "scale " << scale << ", turn " << turn;
            }
            EXPECT_TRUE(window.showWhole(time, 1)) << "scale " << scale << ", turn " << turn;
        }
    }
}

// A sheet slides out, stays there until it is taken away and then has its slide ended, as a
// dismissal ends: it leaves from where it was last shown, below the window, so the window is not
// drawn again.
TEST_F(LayerRendererTest, ALayerTakenAwayAfterSlidingOutLeavesFromWhereItWasShown) {
    std::shared_ptr<CALayer> sheet;
    WindowFrames window(screenWithSheet(sheet));
    auto slide = slideDown(594, 594 + 500);
    slide->fillMode = CAFillMode::Forwards;
    slide->setRemovedOnCompletion(false);
    sheet->addAnimation(slide, "slide");
    double time = 1;
    for (; time < 2.1; time += 1 / 60.0)
        window.draw(time);
    sheet->removeFromSuperlayer();
    sheet->removeAnimationForKey("slide");
    // At most the window's last row of points, which the sheet's antialiased top edge may reach.
    for (const CGRect& rect : window.draw(time))
        EXPECT_GE(rect.minY(), 843) << rect.minY();
    EXPECT_TRUE(window.showWhole(time));
}

TEST_F(LayerRendererTest, ATurningArcDamagesWhereItsStrokeIsAndWasNotTheSquareItTurnsIn) {
    auto root = rootLayer({200, 200});
    auto arc = CAShapeLayer::layer();
    arc->setFrame({50, 50, 80, 80});
    arc->setPath(CGPath::arc({40, 40}, 39, 0, 2 * kPi, true));
    arc->setFillColor(std::nullopt);
    arc->setStrokeColor(UIColor::greenColor());
    arc->setLineWidth(1.5);
    arc->setLineCap(CGLineCap::Round);
    root->addSublayer(arc);
    auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation");
    turn->fromValue = 0;
    turn->toValue = 2 * kPi;
    turn->duration = 1;
    turn->repeatCount = CAAnimation::infinity;
    auto grow = CABasicAnimation::animationWithKeyPath("strokeEnd");
    grow->fromValue = 0.05;
    grow->toValue = 0.3;
    grow->duration = 1;
    arc->addAnimation(turn, "turn");
    arc->addAnimation(grow, "grow");

    LayerRenderer renderer;
    platform::DamageTracker tracker({0, 0, 200, 200});
    renderer.addAnimationDamage(renderer.scan(*root, 0), tracker);
    tracker.take();
    auto before = LayerRenderer::renderToBitmap(*root, 2, 0);
    for (double t : {0.1, 0.35, 0.6}) {
        SCOPED_TRACE(t);
        renderer.addAnimationDamage(renderer.scan(*root, t), tracker);
        auto damage = tracker.take();
        // Short arcs: much less than the square they turn in.
        EXPECT_LT(totalArea(damage), 0.6 * 80 * 80);
        auto after = LayerRenderer::renderToBitmap(*root, 2, t);
        for (int y = 0; y < after->height(); ++y)
            for (int x = 0; x < after->width(); ++x) {
                if (after->pixelBytes(x, y) == before->pixelBytes(x, y)) continue;
                CGRect pixel(x / 2.0, y / 2.0, 0.5, 0.5);
                ASSERT_TRUE(std::any_of(damage.begin(), damage.end(),
                                        [&](const CGRect& r) { return r.contains(pixel); }))
                    << "a pixel changed outside the damage at " << x << "," << y;
            }
        before = after;
    }
}
