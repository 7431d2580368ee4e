#pragma once

// Where named images live: one SVG file per name, "<directory>/<name>.svg". Set once at
// start-up by the host; tests point it at their own folder.
//
// Beside them may lie rasters made when the program was built, so that drawing a named image
// at a size and place it was built for needs no SVG library: "<name>.size" holds the image's
// size in points, and "<name>@<W>x<H>+<X>+<Y>.png" its untinted pixels at W × H device pixels
// placed X, Y past a whole pixel, all four in 1/256 of a pixel.

#include <string>
#include <string_view>

namespace platform {

class ImageAssets {
public:
    static void setDirectory(std::string path);
    static const std::string& directory();
    static std::string pathForName(std::string_view name);

    // Where to find rasters made at build time; empty: nowhere.
    static void setRasterDirectory(std::string path);
    static const std::string& rasterDirectory();
    // Where to write the rasters made now, for the build to keep; empty: nowhere.
    static void setRasterOutput(std::string path);
    static const std::string& rasterOutput();

    // The file of a named image's size, and of its raster of width × height at (x, y) past a
    // whole pixel (device pixels), in directory.
    static std::string sizeFile(const std::string& directory, std::string_view name);
    static std::string rasterFile(const std::string& directory, std::string_view name, double width,
                                  double height, double x, double y);
};

} // namespace platform
