/*
 * Drives a dispatch queue on a virtual clock that moves when a test advances it, so deadlines are
 * reached without sleeping. The fixture installs the clock before each test body, and posted
 * closures append their names to a shared vector. A test posts work, advances the clock, calls
 * runDue, then compares the returned count and the order of names.
 */
#include "platform/foundation/DispatchQueue.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class DispatchQueueOnVirtualClock : public testing::Test {
protected:
    void SetUp() override { queue.setClock(clock); }

    platform::DispatchQueue::Work record(std::string name) {
        return [this, name = std::move(name)] { ran.push_back(name); };
    }

    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    platform::DispatchQueue queue;
    std::vector<std::string> ran;
};

TEST_F(DispatchQueueOnVirtualClock, RunsOnlyDueWorkInDeadlineOrder) {
    queue.asyncAfter(2.0, record("c"));
    queue.asyncAfter(0.5, record("a"));
    queue.asyncAfter(1.0, record("b"));

    EXPECT_EQ(queue.runDue(), 0);
    clock->advance(1.0);
    // A deadline equal to the current time is already due: at 1.0 both "a" (0.5) and "b" (1.0)
    // run, while "c" waits for 2.0.
    EXPECT_EQ(queue.runDue(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(queue.nextDeadline(), 2.0);

    clock->advance(5.0);
    EXPECT_EQ(queue.runDue(), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(queue.empty());
}

TEST_F(DispatchQueueOnVirtualClock, RunsEqualDeadlinesFirstInFirstOut) {
    for (const char* name : {"1", "2", "3", "4", "5", "6", "7", "8"})
        queue.asyncAfter(1.0, record(name));
    // Posted last but due at time 0, so it runs ahead of the eight entries due at 1.0.
    queue.async(record("now"));
    clock->advance(1.0);

    queue.runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(DispatchQueueOnVirtualClock, RunsWorkPostedDuringRunDueInTheSameCallWhenAlreadyDue) {
    queue.async([this] {
        ran.push_back("first");
        queue.async(record("posted now"));
        queue.asyncAfter(1.0, record("posted later"));
    });
    queue.async(record("second"));

    // The count includes work posted by a running closure: "first", "second" and "posted now" make
    // 3. The delayed one is due at 0 + 1.0 and stays queued.
    EXPECT_EQ(queue.runDue(), 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted now"}));
    EXPECT_EQ(queue.nextDeadline(), 1.0);

    clock->advance(1.0);
    EXPECT_EQ(queue.runDue(), 1);
    EXPECT_EQ(ran.back(), "posted later");
}

} // namespace
