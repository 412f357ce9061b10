/*
 * Turns an RGBA picture into PNG data through stb_image_write, as a file or as a byte string,
 * refusing pictures whose byte count does not match their size.
 */
#include "platform/render/PixelImage.h"

#include <stb_image_write.h>

namespace engine {

bool SavePng(const PixelImage& image, const std::string& path, std::string* error) {
  // stb trusts the size it is given, so a 2 by 2 picture must hold exactly 16 bytes or it would
  // read past the end.
  if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
    if (error) *error = "empty picture";
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    if (error) *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

std::string EncodePng(const PixelImage& image) {
  std::string out;
  if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return out;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
  };
  if (!stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4))
    out.clear();
  return out;
}

}  // namespace engine
