#include "app/AppDelegate.h"
#include "bench/bench_app.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

#include <benchmark/benchmark.h>

namespace {

AppDelegate& launchedApp() {
    benchHost();
    return AppDelegate::shared();
}

// A screen from the storyboard with its view loaded, as the tab bar shows it.
void instantiateTabScreen(benchmark::State& state, const char* identifier) {
    auto& storyboard = *launchedApp().storyboardMain;
    for (auto _ : state) {
        auto screen = storyboard.instantiateViewControllerWithIdentifier(identifier);
        benchmark::DoNotOptimize(screen->view().get());
    }
}
BENCHMARK_CAPTURE(instantiateTabScreen, HomeVC, "HomeVC");
BENCHMARK_CAPTURE(instantiateTabScreen, WalletVC, "WalletVC");
BENCHMARK_CAPTURE(instantiateTabScreen, DollerVC, "DollerVC");
BENCHMARK_CAPTURE(instantiateTabScreen, SearchVC, "SearchVC");
BENCHMARK_CAPTURE(instantiateTabScreen, ClockVC, "ClockVC");

// The whole rebuild after a flow: five screens, their tab items and the two drawn icons.
void setupTabBarWithDrawnIcons(benchmark::State& state) {
    auto& app = launchedApp();
    for (auto _ : state)
        app.setupTabBar(1234.56);
}
BENCHMARK(setupTabBarWithDrawnIcons)->Unit(benchmark::kMicrosecond);

// The same with the fixed icons, to show what the two renders cost.
void setupTabBarWithNamedIcons(benchmark::State& state) {
    auto& app = launchedApp();
    for (auto _ : state)
        app.setupTabBar(0);
}
BENCHMARK(setupTabBarWithNamedIcons)->Unit(benchmark::kMicrosecond);

} // namespace
