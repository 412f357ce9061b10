#pragma once
// A walk over the framing of PNG and JPEG bytes before the pixel decoder sees
// them. The decoder trusts some of it: a PNG chunk's length sizes a buffer before
// the bytes are there, a JPEG Huffman table of more than 256 codes is written past
// the end of its arrays, and a scan may read with a table never defined. All are
// refused here with a reason. (How far PNG image data unpacks is checked by the
// decoder's own inflater, from the layout read here.)
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Every chunk up to IEND lies inside the bytes.
bool PngChunksHold(std::string_view bytes, std::string* why);
// Every marker segment lies inside the bytes, every Huffman table holds at most 256
// codes, and every scan reads only with tables defined before it.
bool JpegSegmentsHold(std::string_view bytes, std::string* why);

// What a PNG's chunks say about its pixels, and its image data joined.
struct PngLayout {
  uint32_t width = 0, height = 0;
  int depth = 0, channels = 0;
  bool rawDeflate = false;  // Apple's variant: image data without the zlib header
  std::string data;
  // The most its image data may inflate to: every row's bytes and filter byte, with room for interlacing.
  uint64_t MaxInflatedBytes() const;
};
// False with a reason when there is no usable header chunk; call after PngChunksHold.
bool ReadPngLayout(std::string_view bytes, PngLayout& layout, std::string* why);

}  // namespace engine
