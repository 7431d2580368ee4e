#include "platform/foundation/file_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string tooLarge() {
    return "larger than " + std::to_string(kLargestReadFile / (1024 * 1024)) + " MiB";
}

// What stands at a path that is not a regular file.
std::string notRegular(mode_t mode) {
    const char* what = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a device"
                       : S_ISBLK(mode)  ? "a device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "something";
    return std::string(what) + ", not a regular file";
}

std::string cannot(const char* what, int error) {
    if (error == ENOENT || error == ENOTDIR) return "no such file";
    return std::string(what) + ": " + std::strerror(error);
}

// Why the file described by info is not one to read; nothing when it is.
std::optional<std::string> refusal(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return notRegular(info.st_mode);
    if (static_cast<std::uintmax_t>(info.st_size) > kLargestReadFile) return tooLarge();
    return std::nullopt;
}

} // namespace

std::optional<std::string> unreadableFile(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return cannot("cannot be read", errno);
    return refusal(info);
}

std::optional<std::string> readTextFile(const std::filesystem::path& path, std::string& why) {
    // Opened without waiting, so that a FIFO with no writer does not hold the program, then
    // looked at through what was opened, so that nothing can be put in its place in between.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = cannot("cannot be read", errno);
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> refused = fstat(fd, &info) != 0 ? cannot("cannot be read", errno) : refusal(info);
    std::string text;
    if (!refused) {
        text.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                refused = cannot("cannot be read", errno);
                break;
            }
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            // A file that grows while it is read stops at the limit all the same.
            if (text.size() > kLargestReadFile) {
                refused = tooLarge();
                break;
            }
        }
    }
    close(fd);
    if (refused) {
        why = *refused;
        return std::nullopt;
    }
    return text;
}

} // namespace platform
