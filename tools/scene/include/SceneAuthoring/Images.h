// Small images made in code for embedding in scene files: an uncompressed 32-bit TGA file in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace SceneAuthoring {

// A TGA file (32 bits per pixel, top row first) of width x height pixels; `pixel` gives the ARGB colour
// of each (x, y), with (0, 0) the top-left corner.
std::string MakeTgaImage(int width, int height, const std::function<uint32_t(int x, int y)>& pixel);

// One colour everywhere.
std::string MakeSolidTgaImage(int width, int height, uint32_t argb);

}  // namespace SceneAuthoring
