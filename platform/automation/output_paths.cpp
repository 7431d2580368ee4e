/*
 * Decides whether a relative path may be written under a folder, and writes a file so that its
 * final name appears only once the content is complete. The path is first judged as text, then
 * each place on the way is looked up on disk for links. Writing goes to a temporary file beside
 * the target, which a rename then moves into place.
 */
#include "platform/automation/output_paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

std::optional<fs::path> pathInside(const fs::path& folder, const fs::path& path, std::string& why) {
    if (path.is_absolute()) {
        why = path.string() + " is absolute: it would leave the output folder " + folder.string();
        return std::nullopt;
    }
    // Normalising as text folds the dots first: "a/../b.png" becomes "b.png" and passes, while
    // "a/../../b.png" becomes "../b.png" and is refused below.
    fs::path inside = path.lexically_normal();
    if (inside.empty() || inside == "." || inside.filename().empty()) {
        why = path.string() + " names a folder, not a file in the output folder " + folder.string();
        return std::nullopt;
    }
    if (*inside.begin() == "..") {
        why = path.string() + " leaves the output folder " + folder.string();
        return std::nullopt;
    }
    // The folder, the folders on the way and the file itself, where they are there already.
    fs::path reached = folder;
    auto isLink = [](const fs::path& place) {
        struct stat info {};
        // lstat looks at the link itself rather than its target; a place that does not exist yet
        // counts as no link.
        return lstat(place.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    };
    bool linked = isLink(reached);
    for (auto part = inside.begin(); !linked && part != inside.end(); ++part)
        linked = isLink(reached /= *part);
    if (linked) {
        why = path.string() + " leaves the output folder through the link " + reached.string();
        return std::nullopt;
    }
    return folder / inside;
}

std::string writeInPlace(const fs::path& path,
                         const std::function<bool(const std::string& file, std::string& error)>& write) {
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The temporary file shares the target's folder, so the rename stays within one file system.
    std::string fresh = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(fresh.data());
    if (fd < 0) return "cannot write " + path.string() + ": " + std::strerror(errno);
    // As a file made the usual way would be: readable by others unless the umask says not.
    mode_t mask = umask(0);
    umask(mask);
    // mkstemp creates the file with mode 0600; a umask of 022 makes it 0644 here.
    fchmod(fd, 0666 & ~mask);
    close(fd);
    std::string error;
    if (!write(fresh, error)) {
        unlink(fresh.c_str());
        return "cannot write " + path.string() + ": " + error;
    }
    if (rename(fresh.c_str(), path.c_str()) != 0) {
        // Copied before unlink, which may overwrite errno.
        std::string reason = std::strerror(errno);
        unlink(fresh.c_str());
        return "cannot write " + path.string() + ": " + reason;
    }
    return {};
}

} // namespace platform
