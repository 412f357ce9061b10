// Downloaded pictures: PNG and JPEG read into RGBA; everything else, and
// anything past the limits, refused with a reason before pixels are decoded.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixtures/TestPictures.h"
#include "fuzz/PictureCheck.h"
#include "platform/render/ImageDecode.h"

using namespace engine;
using testing_support::JpegBytes;
using testing_support::PngBytes;

namespace {

TEST(ImageDecodeTest, ReadsPngAndJpegIntoRgba) {
  PixelImage png;
  std::string error;
  ASSERT_TRUE(DecodeImage(PngBytes(7, 3, 200, 40, 10), png, &error)) << error;
  EXPECT_EQ(png.width, 7);
  EXPECT_EQ(png.height, 3);
  ASSERT_EQ(png.rgba.size(), 7u * 3u * 4u);
  const uint8_t* p = png.At(6, 2);
  EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{200, 40, 10, 255}));

  PixelImage jpeg;
  ASSERT_TRUE(DecodeImage(JpegBytes(16, 16, 30, 120, 220), jpeg, &error)) << error;
  EXPECT_EQ(jpeg.width, 16);
  EXPECT_EQ(jpeg.height, 16);
  const uint8_t* q = jpeg.At(8, 8);
  EXPECT_NEAR(q[0], 30, 6);
  EXPECT_NEAR(q[1], 120, 6);
  EXPECT_NEAR(q[2], 220, 6);
  EXPECT_EQ(q[3], 255);
}

TEST(ImageDecodeTest, RefusesWhatIsNotAGoodPngOrJpeg) {
  const std::string png = PngBytes(64, 64, 1, 2, 3);
  const std::string jpeg = JpegBytes(64, 64, 1, 2, 3);
  std::string flipped = png;
  for (size_t i = 40; i < flipped.size(); ++i) flipped[i] = char(~flipped[i]);
  struct Case {
    const char* what;
    std::string bytes;
    ImageLimits limits;
    const char* reason;
  } cases[] = {
      {"nothing", "", {}, "not a PNG or JPEG"},
      {"a GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;", {}, "not a PNG or JPEG"},
      {"text", "<svg xmlns='http://www.w3.org/2000/svg'/>", {}, "not a PNG or JPEG"},
      {"a PNG cut after its header", png.substr(0, 30), {}, "broken picture"},
      {"a PNG cut in its pixels", png.substr(0, png.size() - 20), {}, "broken picture"},
      {"a PNG with its pixels scrambled", flipped, {}, "broken picture"},
      {"a JPEG cut after its signature", jpeg.substr(0, 4), {}, "broken picture"},
      {"a PNG wider than allowed", png, {size_t(1) << 20, 63}, "more than 63 each way"},
      {"a JPEG of more bytes than allowed", jpeg, {jpeg.size() - 1, 4096}, "bytes, more than"},
  };
  for (const Case& c : cases) {
    PixelImage out;
    out.width = 5;  // left empty on failure
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, out, &error, c.limits)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(ImageDecodeTest, AHeaderClaimingHugeSizesIsRefusedBeforeDecoding) {
  // A valid PNG signature and header that announce 60000 × 60000 pixels.
  std::string png = PngBytes(1, 1, 0, 0, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
  };
  put32(16, 60000);
  put32(20, 60000);
  PixelImage out;
  std::string error;
  EXPECT_FALSE(DecodeImage(png, out, &error));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(error.empty());
}

// The framing the pixel decoder would trust is checked first: a PNG chunk that
// claims more bytes than the file has or image data that unpacks past the size the
// header gives, a JPEG Huffman table of more codes than its arrays hold, or a scan
// reading with a table never defined, is refused before the decoder acts on it.
TEST(ImageDecodeTest, FramingTheDecoderWouldTrustIsCheckedFirst) {
  const std::string png = PngBytes(4, 4, 9, 9, 9);
  const std::string jpeg = JpegBytes(8, 8, 90, 90, 90);
  std::string longChunk = png;  // the first image data chunk says 2 GB
  const size_t idat = longChunk.find("IDAT") - 4;
  longChunk.replace(idat, 4, std::string("\x7f\xff\xff\xf0", 4));
  std::string bomb = PngBytes(1024, 1024, 9, 9, 9);  // a few kilobytes that unpack to 3 MB, said to be 16 × 16
  bomb.replace(16, 8, std::string("\0\0\0\x10\0\0\0\x10", 8));
  std::string manyCodes = jpeg;
  const size_t dht = manyCodes.find("\xff\xc4");
  ASSERT_NE(dht, std::string::npos);
  for (size_t i = 0; i < 16; ++i) manyCodes[dht + 5 + i] = char(0xFF);
  std::string segmentPastEnd = jpeg.substr(0, dht + 2) + "\x40\x00";
  std::string undefinedTable = jpeg;  // the scan's one component reads with DC and AC table 2
  const size_t sos = undefinedTable.find("\xff\xda");
  ASSERT_NE(sos, std::string::npos);
  undefinedTable[sos + 6] = char(0x22);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"a PNG chunk longer than the file", longChunk, "a chunk runs past the end of the file"},
      {"a PNG without its end chunk", png.substr(0, png.size() - 12), "ends before its IEND chunk"},
      {"a PNG whose data unpacks far past its size", bomb, "inflates past its size"},
      {"a JPEG table of 4080 codes", manyCodes, "more than 256 codes"},
      {"a JPEG segment longer than the file", segmentPastEnd, "a segment runs past the end of the file"},
      {"a JPEG scan with tables never defined", undefinedTable, "a Huffman table that was never defined"},
  };
  for (const Case& c : cases) {
    PixelImage out;
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, out, &error)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }

  // The bytes inside a segment are its own: a comment that holds a table marker still reads.
  std::string commented = jpeg.substr(0, 2) + std::string("\xff\xfe\x00\x12\xff\xc4\x00\x13\x00", 9) +
                          std::string(11, char(0xFF)) + jpeg.substr(2);
  PixelImage out;
  std::string error;
  ASSERT_TRUE(DecodeImage(commented, out, &error)) << error;
  EXPECT_EQ(out.width, 8);
}

// The picture fuzz target's corpus, replayed in the normal build.
TEST(ImageDecodeTest, ThePictureFuzzCorpusHolds) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TBM_TEST_FIXTURES).parent_path() / "fuzz" / "corpus" / "picture";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fuzzing::PictureHolds(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0) << "the corpus is empty";
}

}  // namespace
