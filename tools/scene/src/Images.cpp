// In-memory TGA files for the scene authoring library.
#include "SceneAuthoring/Images.h"

#include <stdexcept>

namespace SceneAuthoring {

std::string MakeTgaImage(int width, int height, const std::function<uint32_t(int x, int y)>& pixel) {
  if (width < 1 || height < 1 || width > 65535 || height > 65535)
    throw std::invalid_argument("MakeTgaImage: the size must be 1 to 65535 pixels");
  std::string file(18, '\0');
  file[2] = 2;  // uncompressed true colour
  file[12] = char(width & 0xFF);
  file[13] = char(width >> 8);
  file[14] = char(height & 0xFF);
  file[15] = char(height >> 8);
  file[16] = 32;          // bits per pixel
  file[17] = 0x20 | 8;    // top row first, 8 alpha bits
  file.reserve(18 + size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t argb = pixel(x, y);
      file.push_back(char(argb & 0xFF));          // blue
      file.push_back(char((argb >> 8) & 0xFF));   // green
      file.push_back(char((argb >> 16) & 0xFF));  // red
      file.push_back(char(argb >> 24));           // alpha
    }
  return file;
}

std::string MakeSolidTgaImage(int width, int height, uint32_t argb) {
  return MakeTgaImage(width, height, [argb](int, int) { return argb; });
}

}  // namespace SceneAuthoring
