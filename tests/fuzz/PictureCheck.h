#pragma once
// What must hold for any bytes given to the picture decoder, with the limits the
// avatar download uses: it never reads outside them, a refusal says why and
// leaves the picture empty, and an accepted picture is a PNG or JPEG within the
// limits whose pixel bytes match its size. Shared by the libFuzzer target and the
// test that replays its corpus.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/ImageDecode.h"

namespace fuzzing {

inline constexpr engine::ImageLimits kAvatarLimits{341 * 353 * 2, 2048};

inline bool PictureHolds(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  engine::PixelImage out;
  out.width = 1;  // must come back empty on a refusal
  std::string error;
  if (!engine::DecodeImage(bytes, out, &error, kAvatarLimits)) return out.empty() && out.rgba.empty() && !error.empty();
  if (engine::SniffImageFormat(bytes) == engine::ImageFormat::Unknown) return false;
  if (out.width <= 0 || out.height <= 0 || out.width > kAvatarLimits.maxSide || out.height > kAvatarLimits.maxSide)
    return false;
  return out.rgba.size() == size_t(out.width) * size_t(out.height) * 4;
}

}  // namespace fuzzing
