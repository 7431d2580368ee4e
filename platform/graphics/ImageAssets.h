#pragma once

// Where named images live: one SVG file per name, "<directory>/<name>.svg". Set once at
// start-up by the host; tests point it at their own folder.

#include <string>
#include <string_view>

namespace platform {

class ImageAssets {
public:
    static void setDirectory(std::string path);
    static const std::string& directory();
    static std::string pathForName(std::string_view name);
};

} // namespace platform
