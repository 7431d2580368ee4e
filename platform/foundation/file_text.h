#pragma once

// Reading the files the program is handed to read, flows and resource files, whole and safely:
// only a regular file within a size its reader states is read. A FIFO, a device (which may never
// end) or a folder in its place is refused at once, without waiting on it, and so is a file past
// the size, before any of it is parsed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The largest resource file (a storyboard, an interface file, the scene manifest, an image) read.
inline constexpr std::uintmax_t kLargestResourceFile = 16 * 1024 * 1024;

// Why path names nothing readTextFile would read with that size ("no such file", "a FIFO, not a
// regular file", "larger than 16 MiB"); nothing when it names a file that it would.
std::optional<std::string> unreadableFile(const std::filesystem::path& path, std::uintmax_t largest);

// The whole of the regular file at path; nothing, with why in `why`, when it is not one, holds
// more than largest bytes or cannot be read ("cannot be read: Permission denied").
std::optional<std::string> readTextFile(const std::filesystem::path& path, std::uintmax_t largest,
                                        std::string& why);

// While one lives, the paths readTextFile is asked for, whether or not they can be read, each
// once, in the order first asked: what a run depends on (a flow, its sub-flows, the resource
// files its app opened, an image it looked for and did not find). One at a time.
class FileReadRecord {
public:
    FileReadRecord();
    ~FileReadRecord();
    FileReadRecord(const FileReadRecord&) = delete;
    FileReadRecord& operator=(const FileReadRecord&) = delete;

    const std::vector<std::filesystem::path>& paths() const { return m_paths; }
    void add(const std::filesystem::path& path);

private:
    std::vector<std::filesystem::path> m_paths;
};

} // namespace platform
