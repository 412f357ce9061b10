#pragma once
// Pictures that arrive as bytes (a downloaded avatar): PNG or JPEG only, read
// into RGBA within limits checked before any pixel is decoded, so a broken or
// oversized file is a clear error and never a crash or a huge allocation.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/render/PixelImage.h"

namespace engine {

struct ImageLimits {
  size_t maxBytes = size_t(8) << 20;
  int maxSide = 4096;  // pixels, each way
};

enum class ImageFormat { Unknown, Png, Jpeg };

// The format the bytes announce by their signature.
ImageFormat SniffImageFormat(std::string_view bytes);

// False with the reason in `error` (not a PNG or JPEG, too many bytes, too
// large, broken); `out` is then left empty.
bool DecodeImage(std::string_view bytes, PixelImage& out, std::string* error, const ImageLimits& limits = {});

}  // namespace engine
