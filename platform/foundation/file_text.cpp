#include "platform/foundation/file_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string tooLarge(std::uintmax_t largest) {
    constexpr std::uintmax_t mebibyte = 1024 * 1024;
    if (largest % mebibyte == 0) return "larger than " + std::to_string(largest / mebibyte) + " MiB";
    return "larger than " + std::to_string(largest) + " bytes";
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
std::optional<std::string> refusal(const struct stat& info, std::uintmax_t largest) {
    if (!S_ISREG(info.st_mode)) return notRegular(info.st_mode);
    if (static_cast<std::uintmax_t>(info.st_size) > largest) return tooLarge(largest);
    return std::nullopt;
}

FileReadRecord*& activeRecord() {
    static FileReadRecord* record = nullptr;
    return record;
}

} // namespace

FileReadRecord::FileReadRecord() {
    activeRecord() = this;
}

FileReadRecord::~FileReadRecord() {
    if (activeRecord() == this) activeRecord() = nullptr;
}

void FileReadRecord::add(const std::filesystem::path& path) {
    if (std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end()) m_paths.push_back(path);
}

std::optional<std::string> unreadableFile(const std::filesystem::path& path, std::uintmax_t largest) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return cannot("cannot be read", errno);
    return refusal(info, largest);
}

std::optional<std::string> readTextFile(const std::filesystem::path& path, std::uintmax_t largest,
                                        std::string& why) {
    if (FileReadRecord* record = activeRecord()) record->add(path);
    // Opened without waiting, so that a FIFO with no writer does not hold the program, then
    // looked at through what was opened, so that nothing can be put in its place in between.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = cannot("cannot be read", errno);
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> refused =
        fstat(fd, &info) != 0 ? cannot("cannot be read", errno) : refusal(info, largest);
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
            if (text.size() > largest) {
                refused = tooLarge(largest);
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
