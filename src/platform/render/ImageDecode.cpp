/*
 * Turns PNG or JPEG bytes into RGBA pixels with stb_image, cheapest checks first. DecodeImage goes
 * from the byte count to the signature, the walk over chunks or segments, the size in the header
 * and, for a PNG, a trial inflate, and only then decodes pixels. The first check that fails ends
 * the call with its reason. Nothing is kept between calls.
 */
#include "platform/render/ImageDecode.h"

#include <cstring>
#include <memory>

#include <stb_image.h>

#include "platform/render/PictureStructure.h"

namespace engine {

// Sizes are tested before bytes are compared, so an empty or short input comes out as Unknown and
// is not read past its end.
ImageFormat SniffImageFormat(std::string_view bytes) {
  static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0) return ImageFormat::Png;
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
    return ImageFormat::Jpeg;
  return ImageFormat::Unknown;
}

namespace {

// The reader grows its buffer for as long as the image data inflates: a picture
// of a few hundred kilobytes could unpack into hundreds of megabytes. Inflating
// once into a buffer of the size the header allows settles it first.
bool PngDataInflatesWithin(std::string_view bytes, std::string* why) {
  PngLayout layout;
  if (!ReadPngLayout(bytes, layout, why)) return false;
  // A 4096x4096 picture with 4 channels of 8 bits gives 4096 * 16384 + 4 * 4096 + 4096 = 67129344
  // bytes.
  const uint64_t most = layout.MaxInflatedBytes();
  if (most > uint64_t(INT32_MAX) || layout.data.size() > size_t(INT32_MAX)) {
    if (why) *why = "its image data is too large";
    return false;
  }
  std::unique_ptr<char[]> room(new char[size_t(most)]);  // not cleared: only what inflates is touched
  const auto inflate = layout.rawDeflate ? stbi_zlib_decode_noheader_buffer : stbi_zlib_decode_buffer;
  // The buffer is fixed, so stb returns a negative value instead of growing it when the data holds
  // more. The unpacked bytes are dropped; only the verdict counts.
  if (inflate(room.get(), int(most), layout.data.data(), int(layout.data.size())) < 0) {
    if (why) *why = "its image data is broken or inflates past its size";
    return false;
  }
  return true;
}

}  // namespace

bool DecodeImage(std::string_view bytes, PixelImage& out, std::string* error, const ImageLimits& limits) {
  out = PixelImage{};
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (bytes.size() > limits.maxBytes)
    return fail("the picture has " + std::to_string(bytes.size()) + " bytes, more than " +
                std::to_string(limits.maxBytes));
  // stb reads many formats; only the two the game stores are let through to it.
  const ImageFormat format = SniffImageFormat(bytes);
  if (format == ImageFormat::Unknown) return fail("not a PNG or JPEG picture");
  std::string broken;
  if (!(format == ImageFormat::Png ? PngChunksHold(bytes, &broken) : JpegSegmentsHold(bytes, &broken)))
    return fail("broken picture: " + broken);
  // stb takes the length as an int, and a caller may set maxBytes above what an int holds.
  if (bytes.size() > size_t(INT32_MAX)) return fail("the picture is too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = int(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels))
    return fail(std::string("broken picture: ") + stbi_failure_reason());
  if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide)
    return fail("the picture is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
                std::to_string(limits.maxSide) + " each way");
  // Comes after the side check, so the trial buffer is not reserved for a picture already known to
  // be too large.
  if (format == ImageFormat::Png && !PngDataInflatesWithin(bytes, &broken)) return fail("broken picture: " + broken);
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &w, &h, &channels, 4),
                                                    stbi_image_free);
  if (!pixels) return fail(std::string("broken picture: ") + stbi_failure_reason());
  // The load writes w and h again, and the copy below is sized from them.
  if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide) return fail("broken picture: its size changed");
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels.get(), pixels.get() + size_t(w) * size_t(h) * 4);
  return true;
}

}  // namespace engine
