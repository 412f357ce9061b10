#include "platform/render/PictureStructure.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

bool Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

uint8_t At(std::string_view b, size_t i) { return static_cast<uint8_t>(b[i]); }
uint32_t Be32(std::string_view b, size_t i) {
  return uint32_t(At(b, i)) << 24 | uint32_t(At(b, i + 1)) << 16 | uint32_t(At(b, i + 2)) << 8 | At(b, i + 3);
}
size_t Be16(std::string_view b, size_t i) { return size_t(At(b, i)) << 8 | At(b, i + 1); }

// The Huffman tables defined so far: bit `id` of each class (0 DC, 1 AC).
struct DefinedTables {
  unsigned dc = 0, ac = 0;
};

// A Huffman-table segment's payload: tables of a class/id byte, 16 code counts and the codes.
bool HuffmanTablesHold(std::string_view b, size_t at, size_t length, DefinedTables& defined, std::string* why) {
  while (length > 0) {
    if (length < 17) return Refuse(why, "a Huffman table is cut short");
    size_t codes = 0;
    for (size_t i = 0; i < 16; ++i) codes += At(b, at + 1 + i);
    if (codes > 256) return Refuse(why, "a Huffman table has more than 256 codes");
    if (17 + codes > length) return Refuse(why, "a Huffman table runs past its segment");
    const uint8_t kind = At(b, at);
    if ((kind & 15) < 4) ((kind >> 4) == 0 ? defined.dc : defined.ac) |= 1u << (kind & 15);
    at += 17 + codes;
    length -= 17 + codes;
  }
  return true;
}

// A scan reads with the tables its components name; one never defined would be
// read from memory the decoder never set.
bool ScanTablesDefined(std::string_view b, size_t at, size_t length, bool progressive, const DefinedTables& defined,
                       std::string* why) {
  if (length < 1) return Refuse(why, "a scan header is cut short");
  const size_t components = At(b, at);
  if (length < 4 + 2 * components) return Refuse(why, "a scan header is cut short");
  const uint8_t first = At(b, at + 1 + 2 * components), refines = At(b, at + 3 + 2 * components) >> 4;
  // Progressive scans read either DC (once per coefficient, not when refining) or AC values.
  const bool needsDc = !progressive || (first == 0 && refines == 0);
  const bool needsAc = !progressive || first > 0;
  for (size_t i = 0; i < components; ++i) {
    const uint8_t tables = At(b, at + 2 + 2 * i);
    const unsigned dc = tables >> 4, ac = tables & 15;
    if ((needsDc && (dc > 3 || !(defined.dc >> dc & 1))) || (needsAc && (ac > 3 || !(defined.ac >> ac & 1))))
      return Refuse(why, "a scan names a Huffman table that was never defined");
  }
  return true;
}

bool IsRestart(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

}  // namespace

bool PngChunksHold(std::string_view b, std::string* why) {
  size_t at = 8;  // after the signature
  while (at < b.size()) {
    if (b.size() - at < 12) return Refuse(why, "a chunk runs past the end of the file");
    const uint32_t length = Be32(b, at);
    if (length > b.size() - at - 12) return Refuse(why, "a chunk runs past the end of the file");
    if (b.substr(at + 4, 4) == "IEND") return true;
    at += 12 + size_t(length);
  }
  return Refuse(why, "the file ends before its IEND chunk");
}

bool ReadPngLayout(std::string_view b, PngLayout& layout, std::string* why) {
  layout = PngLayout{};
  for (size_t at = 8; at + 12 <= b.size();) {
    const uint32_t length = Be32(b, at);
    const std::string_view type = b.substr(at + 4, 4);
    const std::string_view body = b.substr(at + 8, std::min<size_t>(length, b.size() - at - 8));
    if (type == "IEND") break;
    if (type == "CgBI") layout.rawDeflate = true;
    if (type == "IHDR" && body.size() == 13) {
      static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
      layout.width = Be32(body, 0);
      layout.height = Be32(body, 4);
      layout.depth = At(body, 8);
      layout.channels = At(body, 9) <= 6 ? kChannels[At(body, 9)] : 0;
    }
    if (type == "IDAT") layout.data.append(body);
    at += 12 + size_t(length);
  }
  if (layout.width == 0 || layout.height == 0 || layout.channels == 0 || layout.depth == 0 || layout.depth > 16)
    return Refuse(why, "no usable header chunk");
  return true;
}

uint64_t PngLayout::MaxInflatedBytes() const {
  const uint64_t rowBytes = (uint64_t(width) * uint64_t(depth) + 7) / 8 * uint64_t(channels);
  return rowBytes * height + 4 * uint64_t(height) + 4096;
}

bool JpegSegmentsHold(std::string_view b, std::string* why) {
  // The decoder's own way through the bytes: outside a scan it steps over bytes
  // that are not 0xFF; inside one, 0xFF 0x00 and restart markers are data.
  size_t at = 2;  // after the start-of-image marker
  bool inScan = false, progressive = false;
  DefinedTables defined;
  while (at < b.size()) {
    if (At(b, at) != 0xFF) {
      ++at;
      continue;
    }
    while (at < b.size() && At(b, at) == 0xFF) ++at;
    if (at >= b.size()) break;
    const uint8_t marker = At(b, at++);
    if (inScan && (marker == 0x00 || IsRestart(marker))) continue;
    inScan = false;
    if (marker == 0xD9) return true;  // end of image
    if (marker == 0x00 || marker == 0x01 || IsRestart(marker)) continue;  // no segment follows
    if (b.size() - at < 2) return Refuse(why, "a segment runs past the end of the file");
    const size_t length = Be16(b, at);
    if (length < 2 || length > b.size() - at) return Refuse(why, "a segment runs past the end of the file");
    if (marker == 0xC2) progressive = true;
    if (marker == 0xC4 && !HuffmanTablesHold(b, at + 2, length - 2, defined, why)) return false;
    if (marker == 0xDA && !ScanTablesDefined(b, at + 2, length - 2, progressive, defined, why)) return false;
    at += length;
    inScan = marker == 0xDA;
  }
  return true;  // a cut scan is the decoder's to refuse
}

}  // namespace engine
