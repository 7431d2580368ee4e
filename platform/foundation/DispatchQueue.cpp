/*
 * Keeps posted work in a heap whose front is the earliest item, which runDue() pops and runs while
 * its deadline has passed on the installed clock. Deadlines are absolute times on that clock, so
 * changing the clock rewrites them.
 */
#include "DispatchQueue.h"

#include <algorithm>

namespace platform {

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue queue;
    if (!queue.m_clock) queue.m_clock = std::make_shared<MonotonicClock>();
    return queue;
}

// The standard heap keeps its greatest element in front, so calling the later item smaller brings
// the earliest there.
bool DispatchQueue::later(const Item& a, const Item& b) {
    if (a.deadline != b.deadline) return a.deadline > b.deadline;
    return a.sequence > b.sequence;
}

void DispatchQueue::async(Work work) {
    asyncAfter(0, std::move(work));
}

void DispatchQueue::asyncAfter(double seconds, Work work) {
    m_items.push_back({m_clock->now() + std::max(seconds, 0.0), m_sequence++, std::move(work)});
    std::push_heap(m_items.begin(), m_items.end(), later);
}

int DispatchQueue::runDue() {
    int ran = 0;
    while (!m_items.empty() && m_items.front().deadline <= m_clock->now()) {
        std::pop_heap(m_items.begin(), m_items.end(), later);
        // Taken out before the call, because the work may post more items and reallocate the
        // vector.
        Work work = std::move(m_items.back().work);
        m_items.pop_back();
        work();
        ++ran;
    }
    return ran;
}

std::optional<double> DispatchQueue::nextDeadline() const {
    if (m_items.empty()) return std::nullopt;
    return m_items.front().deadline;
}

void DispatchQueue::clear() {
    m_items.clear();
}

void DispatchQueue::setClock(std::shared_ptr<Clock> clock) {
    // Deadlines are kept on the old clock's time line; rebase them onto the new one.
    if (m_clock && clock) {
        // An item due at 12 when the old clock reads 10 and the new one 0 becomes due at 2. The
        // equal shift keeps the heap order.
        double shift = clock->now() - m_clock->now();
        for (auto& item : m_items)
            item.deadline += shift;
    }
    m_clock = std::move(clock);
}

} // namespace platform
