#pragma once
// A picture in memory: straight (not premultiplied) RGBA bytes, rows top to bottom.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  uint8_t AlphaAt(int x, int y) const { return At(x, y)[3]; }
};

// Writes `image` as a PNG file; false (with a reason in `error`) when it cannot.
bool SavePng(const PixelImage& image, const std::string& path, std::string* error = nullptr);
// `image` as the bytes of a PNG file; empty when it cannot be.
std::string EncodePng(const PixelImage& image);

}  // namespace engine
