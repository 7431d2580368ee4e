/*
 * Holds three process-wide folder paths and builds the file names of named images and their
 * rasters by joining strings. Nothing here touches the disk or checks that a file exists. The
 * setters overwrite shared state without a lock, so they must be done before other threads read
 * it.
 */
#include "platform/graphics/ImageAssets.h"

#include <cmath>

namespace {

struct Folders {
    std::string images, rasters, rasterOutput;
};

// Built on first call, so even another static's initialiser can use it.
Folders& folders() {
    static Folders stored;
    return stored;
}

long in256ths(double value) {
    return std::lround(value * 256);
}

} // namespace

namespace platform {

void ImageAssets::setDirectory(std::string path) {
    folders().images = std::move(path);
}
const std::string& ImageAssets::directory() {
    return folders().images;
}
std::string ImageAssets::pathForName(std::string_view name) {
    return directory() + "/" + std::string(name) + ".svg";
}

void ImageAssets::setRasterDirectory(std::string path) {
    folders().rasters = std::move(path);
}
const std::string& ImageAssets::rasterDirectory() {
    return folders().rasters;
}
void ImageAssets::setRasterOutput(std::string path) {
    folders().rasterOutput = std::move(path);
}
const std::string& ImageAssets::rasterOutput() {
    return folders().rasterOutput;
}

std::string ImageAssets::sizeFile(const std::string& directory, std::string_view name) {
    return directory + "/" + std::string(name) + ".size";
}

// For example, name a at 24 × 24 placed at (0.5, 0) gives a@6144x6144+128+0.png.
std::string ImageAssets::rasterFile(const std::string& directory, std::string_view name, double width,
                                    double height, double x, double y) {
    return directory + "/" + std::string(name) + "@" + std::to_string(in256ths(width)) + "x" +
           std::to_string(in256ths(height)) + "+" + std::to_string(in256ths(x)) + "+" +
           std::to_string(in256ths(y)) + ".png";
}

} // namespace platform
