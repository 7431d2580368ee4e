#include "platform/graphics/ImageAssets.h"

namespace {
std::string& storedDirectory() {
    static std::string directory;
    return directory;
}
} // namespace

namespace platform {

void ImageAssets::setDirectory(std::string path) {
    storedDirectory() = std::move(path);
}
const std::string& ImageAssets::directory() {
    return storedDirectory();
}
std::string ImageAssets::pathForName(std::string_view name) {
    return directory() + "/" + std::string(name) + ".svg";
}

} // namespace platform
