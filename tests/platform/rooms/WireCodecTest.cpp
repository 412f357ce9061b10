// The room service's value and frame encoding.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/FrameCheck.h"
#include "platform/rooms/WireCodec.h"

namespace {

using namespace rooms;

// Encodes one value into a new buffer. A refusal fails the test but still returns what was
// written.
Bytes Encode(const Value& v) {
  Bytes out;
  EXPECT_TRUE(EncodeValue(v, out));
  return out;
}

// Decodes one value and requires that it used up the whole buffer, so a value that reads back
// right but stops short still fails. On an error it returns an empty Value, which lets the
// caller's comparison run on.
Value Decode(const Bytes& b) {
  size_t pos = 0;
  std::string error;
  auto v = DecodeValue(b.data(), b.size(), pos, &error);
  EXPECT_TRUE(v) << error;
  EXPECT_EQ(pos, b.size());
  return v ? *v : Value();
}

// The list includes edge cases: an empty text, an empty array inside another, and a text of 65535
// characters, the longest its two-byte length can state.
TEST(WireCodecTest, EveryKindComesBackAsItWent) {
  Table table;
  table.Set("name", "Alice");
  table.Set("hearts", int32_t(2));
  const Value values[] = {
      Value(), true, false, int8_t(-5), int16_t(-300), int32_t(-70000), int64_t(1) << 40,
      1.5f, -2.25, "text", Value(std::string()), Bytes{0, 255, 7}, Array{int32_t(1), "two", Array{}},
      table, PlayerRef{2}, CustomValue{65, Bytes(16, 9)}, Value(std::string(65535, 'x')),
  };
  for (const Value& v : values) EXPECT_EQ(Decode(Encode(v)), v) << Describe(v);
}

TEST(WireCodecTest, NumbersAreBigEndianAfterTheirKind) {
  // 1500 is 0x05DC, high byte first.
  EXPECT_EQ(Encode(int32_t(1500)), (Bytes{uint8_t(Kind::Int32), 0x00, 0x00, 0x05, 0xDC}));
  // The IEEE 754 bits of -2 are 0xC0000000.
  EXPECT_EQ(Encode(-2.0f), (Bytes{uint8_t(Kind::Float), 0xC0, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Encode("ab"), (Bytes{uint8_t(Kind::String), 0, 2, 'a', 'b'}));
  EXPECT_EQ(Encode(CustomValue{82, {1, 2}}), (Bytes{uint8_t(Kind::Custom), 82, 0, 2, 1, 2}));
  Bytes frame;
  // A frame is the operation byte followed by its arguments as one array, with a two-byte count.
  ASSERT_TRUE(EncodeFrame(6, {int32_t(1)}, frame));
  EXPECT_EQ(frame, (Bytes{6, uint8_t(Kind::Array), 0, 1, uint8_t(Kind::Int32), 0, 0, 0, 1}));
}

TEST(WireCodecTest, BrokenFramesAreRefusedWithAReason) {
  const uint8_t A = uint8_t(Kind::Array), S = uint8_t(Kind::String), T = uint8_t(Kind::Table);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;
  };
  // An operation byte, then ten arrays of one item each inside one another, with a null in the
  // innermost.
  Bytes deep{1};
  for (int i = 0; i < 10; ++i) deep.insert(deep.end(), {A, 0, 1});
  deep.push_back(uint8_t(Kind::Null));
  // Each frame has a single fault, so the reason names that one. Table keys are written without a
  // kind byte, as length and text: 0, 1, 'k'. The custom length 0x80 0x00 is 32768, one past the
  // limit.
  const Case cases[] = {
      {"empty", {}, "an empty frame"},
      {"no arguments", {1}, "a value runs past the end"},
      {"arguments not an array", {1, uint8_t(Kind::Null)}, "not an array"},
      {"unknown kind", {1, A, 0, 1, 99}, "unknown value kind 99"},
      {"text past the end", {1, A, 0, 1, S, 0, 9, 'a'}, "a text runs past the end"},
      {"count beyond the bytes", {1, A, 0xFF, 0xFF, 0}, "more items than bytes left"},
      {"too deep", deep, "nested deeper than 8"},
      {"repeated key", {1, A, 0, 1, T, 0, 2, 0, 1, 'k', 0, 0, 1, 'k', 0}, "repeats the key \"k\""},
      {"bytes after the end", {1, A, 0, 0, 7}, "1 bytes after the frame's end"},
      {"custom too long", {1, A, 0, 1, uint8_t(Kind::Custom), 65, 0x80, 0x00}, "longer than 32767"},
      {"truncated int", {1, A, 0, 1, uint8_t(Kind::Int64), 0, 0}, "an int64 runs past the end"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeFrame(c.bytes.data(), c.bytes.size(), &error)) << c.what;
    // The reason need only contain the phrase, so the message around it may change.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(WireCodecTest, ValuesThatDoNotFitTheirLengthsAreNotEncoded) {
  Bytes out;
  std::string error;
  // One character more than a two-byte length can state.
  EXPECT_FALSE(EncodeValue(std::string(65536, 'x'), out, &error));
  EXPECT_NE(error.find("longer than 65535"), std::string::npos);
  EXPECT_FALSE(EncodeValue(CustomValue{65, Bytes(32768)}, out, &error));
  Value deep = Array{};
  // Nine wraps around an empty array make ten levels, past the limit of eight.
  for (int i = 0; i < 9; ++i) deep = Array{deep};
  EXPECT_FALSE(EncodeValue(deep, out, &error));
}

// The fuzz target's corpus, replayed in the normal build.
TEST(WireCodecTest, TheFrameFuzzCorpusHolds) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(TBM_TEST_FIXTURES).parent_path() / "fuzz" / "corpus" / "frame";
  // Checked first because iterating over a missing folder throws.
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fuzzing::FrameHolds(bytes.data(), bytes.size())) << entry.path();
    ++files;
  }
  // Without the count, an empty folder would pass with nothing replayed.
  EXPECT_GT(files, 0) << "the corpus is empty";
}

}  // namespace
