#include "app/AppDelegate.h"
#include "bench/bench_app.h"
#include "platform/animation/CAAnimation.h"
#include "platform/animation/CALayer.h"
#include "platform/animation/FramePipeline.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/host/canvas_placement.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kScale = 3;
constexpr CGRect kCanvas{{}, UIWindow::screenSize};

// A frame buffer of the whole canvas at the benchmarks' scale.
platform::Bitmap canvasFrame() {
    return platform::Bitmap(static_cast<int>(kCanvas.width() * kScale),
                            static_cast<int>(kCanvas.height() * kScale), kScale);
}

std::shared_ptr<UIView> screenView(const char* identifier) {
    benchHost();
    auto screen = AppDelegate::shared().storyboardMain->instantiateViewControllerWithIdentifier(identifier);
    auto view = screen->view();
    view->setFrame(kCanvas);
    view->layoutIfNeeded();
    // The view keeps its controller alive for as long as the benchmark draws it.
    static std::vector<std::shared_ptr<UIViewController>> screens;
    screens.push_back(screen);
    return view;
}

// The floor for a full frame: touching every byte of the same 1170 × 2532 frame buffer once.
void fillFrameWithMemset(benchmark::State& state) {
    platform::Bitmap frame = canvasFrame();
    for (auto _ : state) {
        std::memset(frame.data(), 0, static_cast<size_t>(frame.stride()) * frame.height());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fillFrameWithMemset)->Unit(benchmark::kMicrosecond);

// A screen's frames as both hosts draw them, through the frame pipeline. Its first frame records
// what the layers keep (text, icons, shadows); the frames measured are those after it, as in a
// window that redraws a screen it already shows.
struct Frames {
    explicit Frames(CALayer& root) : pipeline(kCanvas) {
        pipeline.follow(root.shared_from_this());
        draw();
    }
    // The next frame, at the clock's time: what changed since the last one, or everything after
    // redrawAll.
    std::vector<CGRect> draw() {
        platform::GraphicsContext context(frame);
        return pipeline.draw(context, platform::DispatchQueue::main().clock().now());
    }

    platform::Bitmap frame = canvasFrame();
    platform::FramePipeline pipeline;
};

// A whole frame of one screen at 3×: every layer drawn, nothing skipped.
void drawFullFrame(benchmark::State& state, const char* identifier) {
    auto view = screenView(identifier);
    Frames frames(view->layer());
    for (auto _ : state) {
        frames.pipeline.redrawAll();
        frames.draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(drawFullFrame, HomeVC, "HomeVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, WalletVC, "WalletVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, DollerVC, "DollerVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, SearchVC, "SearchVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, ClockVC, "ClockVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, AddCashVC, "AddCashVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, CustomAddCashVC, "CustomAddCashVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, AddLoaderVC, "AddLoaderVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, AddCashSuccessVC, "AddCashSuccessVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, CashOutVC, "CashOutVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, SetSlideAmmountVC, "SetSlideAmmountVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, COConfirmationPOPUPVC, "COConfirmationPOPUPVC")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, CashOutMSGVC, "CashOutMSGVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, PayVC, "PayVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrame, MessageVC, "MessageVC")->Unit(benchmark::kMicrosecond);

// A whole frame of a screen at 3× as the window draws it: a band of rows at a time into a strip
// of the window's size, each band drawing what of the damage lies in it.
void drawFullFrameInBands(benchmark::State& state, const char* identifier) {
    auto view = screenView(identifier);
    Frames frames(view->layer());
    const int rows = platform::windowStripRows(frames.frame.width());
    platform::Bitmap strip(frames.frame.width(), rows, kScale);
    const CGSize picture{CGFloat(frames.frame.width()), CGFloat(frames.frame.height())};
    for (auto _ : state) {
        frames.pipeline.redrawAll();
        std::vector<CGRect> rects;
        {
            platform::GraphicsContext context(strip, 0, picture);
            rects = frames.pipeline.damage(context, platform::DispatchQueue::main().clock().now());
        }
        for (int top = 0; top < frames.frame.height(); top += rows) {
            CGRect band(0, top / kScale, kCanvas.width(), rows / kScale);
            std::vector<CGRect> inBand;
            for (const CGRect& rect : rects)
                if (CGRect part = rect.intersection(band); !part.isEmpty()) inBand.push_back(part);
            platform::GraphicsContext context(strip, top, picture);
            frames.pipeline.render(context, inBand);
        }
        frames.pipeline.endFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(drawFullFrameInBands, HomeVC, "HomeVC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFullFrameInBands, AddCashVC, "AddCashVC")->Unit(benchmark::kMicrosecond);

// Copies the rectangles of frame into a window's buffer, row by row, as the window host uploads.
void copyOut(const platform::Bitmap& frame, platform::Bitmap& window, const CGRect& rect) {
    int x0 = static_cast<int>(rect.minX() * kScale), x1 = static_cast<int>(std::ceil(rect.maxX() * kScale));
    int y0 = static_cast<int>(rect.minY() * kScale), y1 = static_cast<int>(std::ceil(rect.maxY() * kScale));
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, frame.width()),
    y1 = std::min(y1, frame.height());
    for (int y = y0; y < y1; ++y)
        std::memcpy(window.data() + y * window.stride() + x0 * 4, frame.data() + y * frame.stride() + x0 * 4,
                    static_cast<size_t>(std::max(0, x1 - x0)) * 4);
}

// A whole frame drawn and copied out, as the window shows a screen that changed everywhere.
void fullFrameWithUpload(benchmark::State& state, const char* identifier) {
    auto view = screenView(identifier);
    Frames frames(view->layer());
    platform::Bitmap window(frames.frame.width(), frames.frame.height(), kScale);
    for (auto _ : state) {
        frames.pipeline.redrawAll();
        frames.draw();
        frames.frame.flush();
        copyOut(frames.frame, window, kCanvas);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(fullFrameWithUpload, AddLoaderVC, "AddLoaderVC")->Unit(benchmark::kMicrosecond);

// Frames of the turning spinner, drawn and copied out where they are damaged, as the window draws
// them: back to back, or at the window's pace, one a refresh (the wait between them not counted),
// which finds the caches gone cold between frames, as they are in the window.
void drawSpinnerFrames(benchmark::State& state, bool paced) {
    auto view = screenView("AddLoaderVC");
    platform::VirtualClock* clock = &benchHost().clock();
    Frames frames(view->layer());
    platform::Bitmap window(frames.frame.width(), frames.frame.height(), kScale);
    for (auto _ : state) {
        if (paced) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            state.ResumeTiming();
        }
        clock->advance(1.0 / 60);
        auto rects = frames.draw();
        frames.frame.flush();
        for (const CGRect& rect : rects)
            copyOut(frames.frame, window, rect);
        benchmark::ClobberMemory();
    }
}
void spinnerFrame(benchmark::State& state) {
    drawSpinnerFrames(state, false);
}
BENCHMARK(spinnerFrame)->Unit(benchmark::kMicrosecond);
void spinnerFramePaced(benchmark::State& state) {
    drawSpinnerFrames(state, true);
}
BENCHMARK(spinnerFramePaced)->Unit(benchmark::kMicrosecond)->Iterations(60);

// One frame of the loader while its spinner turns, as the window draws it: the spinner's
// damage only, on a frame buffer that already holds the screen.
void drawSpinnerFrameWithDamage(benchmark::State& state) {
    auto view = screenView("AddLoaderVC");
    platform::VirtualClock* clock = &benchHost().clock();
    Frames frames(view->layer());
    double area = 0;
    for (auto _ : state) {
        clock->advance(1.0 / 60);
        for (const CGRect& rect : frames.draw())
            area += rect.width() * rect.height();
        benchmark::ClobberMemory();
    }
    state.counters["damaged share of the frame"] =
        area / state.iterations() / (kCanvas.width() * kCanvas.height());
}
BENCHMARK(drawSpinnerFrameWithDamage)->Unit(benchmark::kMicrosecond);

// A tab switch as the window makes it, at 3×: a tap on the next tab's item (the tabs in turn,
// as bench/perf.sh taps them in the window), the work it starts and the frames it draws through
// the frame pipeline into pixels that stay, as the window host draws into its shared buffer;
// what the window spends on a switch beyond this is the host's own.
void tabSwitch(benchmark::State& state) {
    auto& host = benchHost();
    auto& tabs = *AppDelegate::shared().tabBarController;
    auto window = host.window();
    // Opaque pixels, as the window's buffer holds.
    platform::Bitmap frame(static_cast<int>(kCanvas.width() * kScale),
                           static_cast<int>(kCanvas.height() * kScale), kScale, platform::PixelFormat::RGB24);
    platform::FramePipeline pipeline(kCanvas);
    pipeline.follow(window->layerPointer());
    double damaged = 0;
    auto drawFrames = [&] {
        window->layoutIfNeeded();
        platform::GraphicsContext context(frame);
        double now = host.clock().now();
        for (int frames = 0; frames < 4 && pipeline.wantsFrame(now); ++frames) {
            auto rects = pipeline.draw(context, now);
            if (rects.empty()) break;
            for (const CGRect& rect : rects)
                damaged += rect.width() * rect.height();
        }
        frame.flush();
    };
    drawFrames();
    const std::size_t count = tabs.viewControllers().size();
    const CGFloat width = kCanvas.width() / static_cast<CGFloat>(count);
    const CGFloat y = kCanvas.height() - UITabBar::height + 24;
    std::size_t next = tabs.selectedIndex();
    // Every tab once before the frames measured, as the window has shown each before.
    for (std::size_t i = 0; i <= count; ++i) {
        next = (next + 1) % count;
        host.tap({(static_cast<CGFloat>(next) + 0.5) * width, y});
        host.settle();
        drawFrames();
        host.advance(0.3);
    }
    damaged = 0;
    for (auto _ : state) {
        next = (next + 1) % count;
        host.tap({(static_cast<CGFloat>(next) + 0.5) * width, y});
        host.settle();
        drawFrames();
        // Taps at one moment would read as a double tap; the window's come a third of a second
        // apart.
        state.PauseTiming();
        host.advance(0.3);
        state.ResumeTiming();
        benchmark::ClobberMemory();
    }
    state.counters["damaged share of the frame"] =
        damaged / state.iterations() / (kCanvas.width() * kCanvas.height());
}
BENCHMARK(tabSwitch)->Unit(benchmark::kMicrosecond);

// One frame of a screen sliding up over another, as the window draws a presentation: the damage
// of the move only, on a frame that holds the last one. The slide takes half a second and
// repeats, so frames fall at every fraction of a pixel.
void slideFrame(benchmark::State& state) {
    auto below = screenView("HomeVC");
    auto sheet = screenView("CashOutVC");
    auto root = CALayer::layer();
    root->setFrame(kCanvas);
    root->addSublayer(below->layer().shared_from_this());
    root->addSublayer(sheet->layer().shared_from_this());
    auto slide = CABasicAnimation::animationWithKeyPath("position.y");
    slide->fromValue = kCanvas.height() * 1.5;
    slide->toValue = kCanvas.height() * 0.5;
    slide->duration = 0.5;
    slide->repeatCount = CAAnimation::infinity;
    sheet->layer().addAnimation(slide, "slide");
    platform::VirtualClock* clock = &benchHost().clock();
    Frames frames(*root);
    for (auto _ : state) {
        clock->advance(1.0 / 60);
        frames.draw();
        benchmark::ClobberMemory();
    }
    sheet->layer().removeAllAnimations();
}
BENCHMARK(slideFrame)->Unit(benchmark::kMicrosecond);

// The custom sheet's amount after each key press: the new text laid out in the label. A text
// that fits costs one check more than before shrinking existed; the longest amount shrinks,
// searching the font sizes in half-point steps.
void layoutKeypadAmount(benchmark::State& state, const char* text, bool shrink) {
    platform::TextLayout layout;
    layout.setFont(UIFont::systemFontOfSize(56, UIFontWeight::Bold));
    layout.setAlignment(NSTextAlignment::Center);
    layout.setAdjustsFontSizeToFitWidth(shrink);
    layout.setMinimumScaleFactor(0.45);
    const std::string texts[] = {text, std::string(text) + " "}; // a new text each time
    std::size_t next = 0;
    for (auto _ : state) {
        layout.setText(texts[next ^= 1]);
        benchmark::DoNotOptimize(layout.fitInRect({24, 76, 342, 68}));
    }
}
BENCHMARK_CAPTURE(layoutKeypadAmount, fitsWithoutShrinking, "$1,234.5", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layoutKeypadAmount, fits, "$1,234.5", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layoutKeypadAmount, longestTruncated, "$9,999,999,999,999.999", false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layoutKeypadAmount, longestShrunk, "$9,999,999,999,999.999", true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
