/*
 * Collects the output of several descriptors in one loop: poll waits until some are ready, and
 * each ready one gets a single read per round, until all have reached their end.
 */
#include "platform/automation/pipe_reading.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> readUntilClosed(const std::vector<int>& descriptors) {
    std::vector<std::string> texts(descriptors.size());
    std::vector<pollfd> open;
    for (int fd : descriptors)
        open.push_back({fd, POLLIN, 0});
    std::size_t remaining = open.size();
    char buffer[65536];
    while (remaining > 0) {
        if (poll(open.data(), open.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t i = 0; i < open.size(); ++i) {
            // A hang-up can arrive with data still buffered, so it too leads to a read; only a
            // read of 0 or a real error closes the descriptor.
            if (open[i].fd < 0 || !(open[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(open[i].fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n > 0) {
                texts[i].append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            close(open[i].fd);
            open[i].fd = -1; // poll skips it from now on
            --remaining;
        }
    }
    // Only a failed poll leaves descriptors open here.
    for (auto& entry : open)
        if (entry.fd >= 0) close(entry.fd);
    return texts;
}

} // namespace platform
