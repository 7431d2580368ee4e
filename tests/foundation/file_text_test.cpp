#include "platform/foundation/file_text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A record holds what was asked for while it lived, once each and in order, found or not: a
// watch runs a flow again when an image it looked for and missed appears.
TEST(FileReadRecord, HoldsEveryPathAskedForWhileItLives) {
    fs::path dir = fs::temp_directory_path() / ("orvalo-reads-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.xml") << "<a/>";
    std::string why;
    platform::readTextFile(dir / "a.xml", 100, why);
    std::vector<fs::path> asked;
    {
        platform::FileReadRecord record;
        EXPECT_TRUE(platform::readTextFile(dir / "a.xml", 100, why));
        EXPECT_FALSE(platform::readTextFile(dir / "missing.svg", 100, why));
        EXPECT_FALSE(platform::readTextFile(dir, 100, why)) << "a folder is refused, and still asked for";
        EXPECT_TRUE(platform::readTextFile(dir / "a.xml", 100, why));
        asked = record.paths();
    }
    EXPECT_EQ(asked, (std::vector<fs::path>{dir / "a.xml", dir / "missing.svg", dir}));
    platform::FileReadRecord later;
    EXPECT_TRUE(later.paths().empty()) << "what was read before a record began is not in it";
    fs::remove_all(dir);
}

} // namespace
