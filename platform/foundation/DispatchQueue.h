#pragma once

// The main dispatch queue: work posted from the main thread runs later on the main thread,
// in deadline order and first-in first-out on equal deadlines. The queue never sleeps or
// spins by itself; the host that owns the run loop asks for the next deadline, waits until
// then (or advances a virtual clock), and calls runDue().

#include "Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class DispatchQueue {
public:
    using Work = std::function<void()>;

    // The queue of the main thread. Its clock is the one installed with setClock().
    static DispatchQueue& main();

    void async(Work work);
    void asyncAfter(double seconds, Work work);

    // Runs every item whose deadline has passed, including items that those items post
    // with a deadline that has also passed. Returns how many ran.
    int runDue();
    std::optional<double> nextDeadline() const;
    bool empty() const { return m_items.empty(); }
    void clear();

    const Clock& clock() const { return *m_clock; }
    std::shared_ptr<Clock> clockPointer() const { return m_clock; }
    void setClock(std::shared_ptr<Clock> clock);

private:
    struct Item {
        double deadline;
        std::uint64_t sequence;
        Work work;
    };
    static bool later(const Item& a, const Item& b);

    std::vector<Item> m_items; // a heap ordered by later()
    std::uint64_t m_sequence = 0;
    std::shared_ptr<Clock> m_clock;
};

} // namespace platform
