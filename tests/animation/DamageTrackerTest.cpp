/*
 * Feeds rectangles to a tracker bounded by a phone-sized area and checks which ones remain
 * pending. Adding may drop, merge, clip or ignore a rectangle, and exceeding the list's limit
 * leaves the whole area pending. Taking returns the pending list and empties the tracker.
 */
#include "platform/animation/DamageTracker.h"

#include <gtest/gtest.h>

using platform::DamageTracker;

namespace {

const CGRect kScreen{0, 0, 390, 844};

TEST(DamageTrackerTest, KeepsAShortListOfAreas) {
    struct Case {
        const char* what;
        std::vector<CGRect> added;
        std::vector<CGRect> pending;
    };
    // Merging depends on the area wasted: the 100 by 90 neighbour adds 1,000 to the union, while
    // joining the small square to the large one would add about 47,500.
    const Case cases[] = {
        {"inside a pending one: dropped", {{10, 10, 100, 100}, {20, 20, 10, 10}}, {{10, 10, 100, 100}}},
        {"covering pending ones: replaces them",
         {{10, 10, 5, 5}, {300, 700, 5, 5}, {0, 0, 390, 844}},
         {{0, 0, 390, 844}}},
        {"overlapping: merged", {{0, 0, 100, 100}, {50, 0, 100, 100}}, {{0, 0, 150, 100}}},
        {"side by side: merged", {{0, 0, 50, 50}, {50, 0, 50, 50}}, {{0, 0, 100, 50}}},
        {"far apart: kept apart", {{0, 0, 20, 20}, {300, 800, 20, 20}}, {{0, 0, 20, 20}, {300, 800, 20, 20}}},
        {"a small one well below a large one: kept apart",
         {{0, 63, 390, 614}, {257, 769.5, 32, 32}},
         {{0, 63, 390, 614}, {257, 769.5, 32, 32}}},
        {"one beside another a little shorter: merged",
         {{0, 0, 100, 100}, {100, 0, 100, 90}},
         {{0, 0, 200, 100}}},
        {"a merge that reaches a third one takes it in too",
         {{0, 0, 40, 40}, {80, 0, 40, 40}, {30, 0, 60, 40}},
         {{0, 0, 120, 40}}},
        {"clipped to the area", {{-10, 830, 50, 50}}, {{0, 830, 40, 14}}},
        {"empty and outside: ignored", {{5, 5, 0, 10}, {400, 0, 10, 10}}, {}},
    };
    for (const Case& c : cases) {
        DamageTracker tracker(kScreen);
        for (const CGRect& r : c.added)
            tracker.add(r);
        // Vector equality also checks the order of the pending areas.
        EXPECT_EQ(tracker.pending(), c.pending) << c.what;
    }
}

TEST(DamageTrackerTest, AFullListFallsBackToTheWholeArea) {
    DamageTracker tracker(kScreen, 4);
    // The squares start at (0, 0), (100, 200), (200, 400) and (300, 600), too far apart to merge,
    // so they fill all four places.
    for (int i = 0; i < 4; ++i)
        tracker.add({i * 100.0, i * 200.0, 5, 5});
    EXPECT_EQ(tracker.pending().size(), 4u);
    tracker.add({10, 800, 5, 5});
    EXPECT_EQ(tracker.pending(), std::vector<CGRect>{kScreen});
}

TEST(DamageTrackerTest, TakeHandsOverAndClears) {
    DamageTracker tracker(kScreen);
    tracker.add({1, 2, 3, 4});
    EXPECT_FALSE(tracker.empty());
    EXPECT_EQ(tracker.take(), std::vector<CGRect>{CGRect(1, 2, 3, 4)});
    EXPECT_TRUE(tracker.empty());
}

} // namespace
