#pragma once

// Where the pictures a flow writes may go. Run with an output folder (orvalo flow --output), a
// flow writes only inside its own folder there: a relative path that climbs out with "..", or
// that passes through a link (planted, say, where a picture or a folder would be), is refused,
// and so is an absolute path. Every picture is written under a fresh name beside its place and
// then moved there, so a link standing at the name is replaced, never written through.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The file that path names inside folder (a flow's own folder in the output folder); nothing,
// with why, when it would leave the folder. The folder itself may not be a link either.
std::optional<std::filesystem::path> pathInside(const std::filesystem::path& folder,
                                                const std::filesystem::path& path, std::string& why);

// Makes the missing folders of path, has write put the file under a fresh name in its folder
// (write returns false with what went wrong), then moves it to path. An empty text when written.
std::string writeInPlace(const std::filesystem::path& path,
                         const std::function<bool(const std::string& file, std::string& error)>& write);

} // namespace platform
