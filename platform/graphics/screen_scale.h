#pragma once

namespace platform {

// Device pixels per point of the screen the app draws for. Images and renderers that are not
// given a scale use it. Defaults to 3.
double screenScale();

} // namespace platform
