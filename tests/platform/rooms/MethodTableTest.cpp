// Method names as the one-byte codes of a connection's table.
#include <gtest/gtest.h>

#include "platform/rooms/MethodTable.h"
#include "platform/rooms/WireCodec.h"

namespace {

using rooms::MethodTable;
using rooms::Value;

// A name's code is its position in the list, so the second name is 1. Encode falls back to the
// text for a name it lacks, and Decode gives a null pointer for a value that names nothing.
TEST(MethodTableTest, NamesInTheTableTravelAsCodesAndOthersAsText) {
  auto table = MethodTable::Make({"OnPlayersReady", "OnOpponetCatchProgress"});
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Encode("OnOpponetCatchProgress"), Value(int8_t(1)));
  EXPECT_EQ(table->Encode("Other"), Value("Other"));
  EXPECT_EQ(*table->Decode(Value(int8_t(0))), "OnPlayersReady");
  EXPECT_EQ(*table->Decode(Value("Other")), "Other");
  // A code outside the table, or a number of another kind, names nothing.
  for (const Value& v : {Value(int8_t(2)), Value(int8_t(-1)), Value(int32_t(0)), Value(true)})
    EXPECT_EQ(table->Decode(v), nullptr);
  // It travels as an array of names and comes back the same.
  auto back = MethodTable::Read(table->ToValue());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Encode("OnOpponetCatchProgress"), Value(int8_t(1)));
}

TEST(MethodTableTest, AnUnusableTableIsRefused) {
  // The names run from m0 to m128, one more than the codes 0 to 127 can number. Dropping the last
  // leaves a full table, where m127 has the highest code.
  std::vector<std::string> tooMany;
  for (int i = 0; i < 129; ++i) tooMany.push_back("m" + std::to_string(i));
  std::vector<std::string> full(tooMany.begin(), tooMany.end() - 1);
  EXPECT_TRUE(MethodTable::Make(full));
  EXPECT_EQ(MethodTable::Make(full)->Encode("m127"), Value(int8_t(127)));
  EXPECT_FALSE(MethodTable::Make(tooMany));
  EXPECT_FALSE(MethodTable::Make({"a", ""}));
  // A name listed twice would have two codes.
  EXPECT_FALSE(MethodTable::Make({"a", "a"}));
  EXPECT_FALSE(MethodTable::Make({std::string(65, 'x')}));
  // Read checks what came over the wire: an item that is not text and a value that is not an array
  // are both refused.
  EXPECT_FALSE(MethodTable::Read(Value(rooms::Array{int32_t(1)})));
  EXPECT_FALSE(MethodTable::Read(Value("a")));
}

TEST(MethodTableTest, ACodedCallIsSmallerAndSmallNumbersTakeSmallKinds) {
  rooms::Bytes text, coded;
  ASSERT_TRUE(rooms::EncodeFrame(6, {int32_t(1), "OnOpponetCatchProgress", int8_t(1), rooms::Array{0.5f}}, text));
  ASSERT_TRUE(rooms::EncodeFrame(6, {rooms::CompactInteger(1), int8_t(1), int8_t(1), rooms::Array{0.5f}}, coded));
  // The 22-letter name takes 25 bytes as text, with kind and length, and 2 as a code; the view
  // shrinks from 5 bytes to 2. That saves 26, more than the 20 asked for.
  EXPECT_LT(coded.size() + 20, text.size());
  struct Case {
    int64_t v;
    Value expected;
  };
  // The smallest kind that holds the number is chosen: -128 is the last to fit 8 bits, and 100000
  // is past the 16-bit limit of 32767.
  for (const Case& c : {Case{5, Value(int8_t(5))}, Case{-128, Value(int8_t(-128))}, Case{1000, Value(int16_t(1000))},
                        Case{100000, Value(int32_t(100000))}, Case{int64_t(1) << 40, Value(int64_t(1) << 40)}})
    EXPECT_EQ(rooms::CompactInteger(c.v), c.expected) << c.v;
}

}  // namespace
