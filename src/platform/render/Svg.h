#pragma once
// An SVG document read once and rasterised at any size.
#include <memory>
#include <string>

#include "platform/render/PixelImage.h"

namespace engine {

class SvgDocument {
 public:
  SvgDocument();
  ~SvgDocument();
  SvgDocument(SvgDocument&&) noexcept;
  SvgDocument& operator=(SvgDocument&&) noexcept;

  // False (with the reason) for a missing or broken file.
  bool Load(const std::string& path, std::string* error);
  bool loaded() const;
  // Natural size in design pixels.
  float width() const { return width_; }
  float height() const { return height_; }
  // Draws the whole document scaled to width × height pixels.
  bool Rasterise(int width, int height, PixelImage& out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  float width_ = 0, height_ = 0;
};

}  // namespace engine
