// The round values' wire form, byte for byte.
#include <gtest/gtest.h>

#include "multiplayer/SerializeUtils.h"

namespace {

using Bytes = rooms::Bytes;

// The integer is last in the struct but first on the wire, high byte first: 1500 is 0x05DC. The
// two floats follow as IEEE bits, 0.5 as 3F000000 and -2 as C0000000, then four zero bytes: 4 + 8
// + 4 = 16.
TEST(SerializeUtilsTest, AnAttackChoiceIsSixteenBytesWithZeroSpare) {
  AttackChoice attack{{0.5f, -2.0f}, 1500};
  Bytes bytes = SerializeUtils::SerializeAttackChoice(attack);
  EXPECT_EQ(bytes, (Bytes{0x00, 0x00, 0x05, 0xDC, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00,
                          0, 0, 0, 0}));
  EXPECT_EQ(SerializeUtils::DeserializeAttackChoice(bytes.data(), bytes.size()), attack);
}

// The nested attack gives its 12 meaningful bytes without its own spare four. The two floats
// follow, 0.75 as 3F400000 and 0.5 as 3F000000, and then four zero bytes: 12 + 8 + 4 = 24.
TEST(SerializeUtilsTest, ADefenseChoiceIsTwentyFourBytes) {
  DefenseChoice defense{{{0.5f, -2.0f}, 1500}, 0.75f, 0.5f};
  Bytes bytes = SerializeUtils::SerializeDefenseChoice(defense);
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12),
            (Bytes{0x00, 0x00, 0x05, 0xDC, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.end()),
            (Bytes{0x3F, 0x40, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0, 0, 0, 0}));
  EXPECT_EQ(SerializeUtils::DeserializeDefenseChoice(bytes.data(), bytes.size()), defense);
}

// Two integers come first, then a block length of 0x2C = 44 and that many zero bytes, then 95, 30
// and two closing zeros: 12 + 44 + 10 = 66.
TEST(SerializeUtilsTest, ARoundResultIsSixtySixBytes) {
  RoundResult result{7, 2, 95, 30};
  Bytes bytes = SerializeUtils::SerializeRoundResult(result);
  ASSERT_EQ(bytes.size(), 66u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12),
            (Bytes{0, 0, 0, 7, 0, 0, 0, 2, 0x00, 0x00, 0x00, 0x2C}));
  EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 56), Bytes(44, 0));
  EXPECT_EQ(Bytes(bytes.begin() + 56, bytes.end()), (Bytes{0, 0, 0, 0x5F, 0, 0, 0, 30, 0, 0}));
  EXPECT_EQ(SerializeUtils::DeserializeRoundResult(bytes.data(), bytes.size()), result);
}

TEST(SerializeUtilsTest, ReadersTakeOnlyABlockOfTheirOwnSize) {
  Bytes attack = SerializeUtils::SerializeAttackChoice({{1, 2}, 3});
  Bytes defense = SerializeUtils::SerializeDefenseChoice({{{1, 2}, 3}, 4, 0});
  Bytes result = SerializeUtils::SerializeRoundResult({1, 2, 3, 4});
  Bytes longBlock = result;
  // Byte 11 is the low byte of the length at 8 to 11, so the block claims 45 bytes while the total
  // stays 66. The size check alone would pass this; the length must be checked too.
  longBlock[11] = 45;  // a block length the peer chose
  Bytes padded = attack;
  padded.push_back(0);
  EXPECT_FALSE(SerializeUtils::DeserializeAttackChoice(attack.data(), 15));
  EXPECT_FALSE(SerializeUtils::DeserializeAttackChoice(padded.data(), padded.size()));
  // 16 is the size of an attack choice, so a length that is valid for another type is refused as
  // well.
  EXPECT_FALSE(SerializeUtils::DeserializeDefenseChoice(defense.data(), 16));
  EXPECT_FALSE(SerializeUtils::DeserializeRoundResult(result.data(), 65));
  EXPECT_FALSE(SerializeUtils::DeserializeRoundResult(longBlock.data(), longBlock.size()));
  // A value of one type is not read as another.
  EXPECT_FALSE(SerializeUtils::AttackChoiceFrom(SerializeUtils::ToValue(RoundResult{})));
  // One element of the wrong type makes the whole array read fail, rather than being skipped.
  EXPECT_FALSE(SerializeUtils::AttackChoicesFrom(rooms::Array{SerializeUtils::ToValue(RoundResult{})}));
}

TEST(SerializeUtilsTest, HowWellADefenceWorked) {
  struct Case {
    float react;
    bool totally, partially, missed;
  };
  // 0 is a total defence, 0.5 a partial one and exactly 1 a miss. 1.2 is past the range and
  // matches none of the three, so callers cannot assume that one of them holds.
  for (const Case& c : {Case{0, true, false, false}, Case{0.5f, false, true, false},
                        Case{1, false, false, true}, Case{1.2f, false, false, false}}) {
    DefenseChoice d{{}, 0, c.react};
    EXPECT_EQ(d.IsTotallyDefended(), c.totally) << c.react;
    EXPECT_EQ(d.IsPartiallyDefended(), c.partially) << c.react;
    EXPECT_EQ(d.IsMissed(), c.missed) << c.react;
  }
}

}  // namespace
