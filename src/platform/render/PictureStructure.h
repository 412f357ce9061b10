#pragma once
// A walk over the framing of PNG and JPEG bytes before the pixel decoder sees
// them. The decoder trusts some of it: a PNG chunk's length sizes a buffer before
// the bytes are there, a JPEG Huffman table of more than 256 codes is written past
// the end of its arrays, and a scan may read with a table never defined. All are
// refused here with a reason.
#include <string>
#include <string_view>

namespace engine {

// Every chunk up to IEND lies inside the bytes.
bool PngChunksHold(std::string_view bytes, std::string* why);
// Every marker segment lies inside the bytes, every Huffman table holds at most 256
// codes, and every scan reads only with tables defined before it.
bool JpegSegmentsHold(std::string_view bytes, std::string* why);

}  // namespace engine
