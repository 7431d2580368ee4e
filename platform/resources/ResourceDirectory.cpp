/*
 * Finds the folders the program reads from and remembers the resources folder. The first
 * resourceDirectory call searches, ORVALO_RESOURCES first and then two places relative to the
 * binary, and keeps the answer; a folder given to setResourceDirectory beforehand makes that
 * search unnecessary. The find functions return nothing on failure, while resourceDirectory ends
 * in a fatal error.
 */
#include "platform/resources/ResourceDirectory.h"

#include "platform/foundation/Fatal.h"

#include <cstdlib>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& current() {
    static std::optional<fs::path> directory;
    return directory;
}

bool looksLikeResources(const fs::path& dir) {
    // The error_code overload makes a missing or unreadable path count as no instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(dir / kSceneManifestFile, ec);
}

const char* environmentDirectory() {
    const char* env = std::getenv("ORVALO_RESOURCES");
    return env && *env ? env : nullptr;
}

} // namespace

std::optional<fs::path> findResourceDirectory() {
    // A folder named on purpose is used as it is, so a file missing from it is reported by name.
    if (const char* env = environmentDirectory()) {
        std::error_code ec;
        if (fs::is_directory(env, ec)) return fs::path(env);
        return std::nullopt;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    fs::path dir = exe.parent_path();
    // For a binary /opt/a/bin/app this tries /opt/a/bin/resources, then
    // /opt/a/share/orvalo/resources; weakly_canonical takes the ".." out of the path returned.
    for (const fs::path& candidate : {dir / "resources", dir / ".." / "share" / "orvalo" / "resources"})
        if (looksLikeResources(candidate)) return fs::weakly_canonical(candidate, ec);
    return std::nullopt;
}

std::optional<fs::path> findBesideProgram(const std::string& name) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    fs::path dir = exe.parent_path();
    for (const fs::path& candidate : {dir / name, dir / ".." / "share" / "orvalo" / name})
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec);
    return std::nullopt;
}

// The reference is to the stored folder itself, so a later setResourceDirectory changes what an
// earlier caller sees through it.
const fs::path& resourceDirectory() {
    if (!current()) {
        current() = findResourceDirectory();
        if (!current() && environmentDirectory())
            fatal("ORVALO_RESOURCES names '" + std::string(environmentDirectory()) +
                  "', which is not a folder");
        if (!current())
            fatal("cannot find the resources folder beside the program (set ORVALO_RESOURCES to its path)");
    }
    return *current();
}

void setResourceDirectory(fs::path directory) {
    current() = std::move(directory);
}

} // namespace platform
