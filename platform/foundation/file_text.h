#pragma once

// Reading the files the program is handed to read, flows and resource files, whole and safely:
// only a regular file of at most kLargestReadFile bytes is read. A FIFO, a device (which may
// never end) or a folder in its place is refused at once, without waiting on it, and so is a
// file past the limit, before any of it is parsed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

inline constexpr std::uintmax_t kLargestReadFile = 16 * 1024 * 1024;

// Why path names nothing readTextFile would read ("no such file", "a FIFO, not a regular file",
// "larger than 16 MiB"); nothing when it names a file that it would.
std::optional<std::string> unreadableFile(const std::filesystem::path& path);

// The whole of the regular file at path; nothing, with why in `why`, when it is not one, is too
// large or cannot be read ("cannot be read: Permission denied").
std::optional<std::string> readTextFile(const std::filesystem::path& path, std::string& why);

} // namespace platform
