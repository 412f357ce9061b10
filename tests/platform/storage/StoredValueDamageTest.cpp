// Stored values the game cannot read (another kind, out of range, a bad key) are
// logged, read as the default, and stay in the file as they are until the game
// writes that key.
#include <gtest/gtest.h>

#include "StorageTestSupport.h"
#include "fixtures/TestSupport.h"

using namespace engine;
using namespace storage_test;

namespace {

struct DamageCase {
  const char* label;
  const char* stored;   // SQL value of "gold" as damage or another program left it
  int read;             // what GetInt("gold", 0) gives
  const char* logged;   // the warning, or null when the value reads as it is
  const char* quoted;   // quote(value) in the file after the run, untouched
};

const DamageCase kDamage[] = {
    {"text", "'12'", 0,
     "The stored setting 'gold' holds text where a whole number is read: it reads as the default and is kept as it "
     "is until the game writes it",
     "'12'"},
    {"real", "3.5", 0,
     "The stored setting 'gold' holds a real number (3.5), not a whole number or text: it reads as the default and "
     "is kept as it is until the game writes it",
     "3.5"},
    {"blob", "X'00FF10'", 0,
     "The stored setting 'gold' holds a blob of 3 bytes, not a whole number or text: it reads as the default and is "
     "kept as it is until the game writes it",
     "X'00FF10'"},
    {"null", "NULL", 0,
     "The stored setting 'gold' holds no value (null), not a whole number or text: it reads as the default and is "
     "kept as it is until the game writes it",
     "NULL"},
    {"above the 32-bit range", "2147483648", 0,
     "The stored setting 'gold' holds 2147483648, out of range for a 32-bit number, not a whole number or text: it "
     "reads as the default and is kept as it is until the game writes it",
     "2147483648"},
    {"below the 32-bit range", "-2147483649", 0,
     "The stored setting 'gold' holds -2147483649, out of range for a 32-bit number, not a whole number or text: it "
     "reads as the default and is kept as it is until the game writes it",
     "-2147483649"},
    {"the largest 32-bit number", "2147483647", 2147483647, nullptr, "2147483647"},
    {"the smallest 32-bit number", "-2147483648", -2147483648, nullptr, "-2147483648"},
};

class StoredValueDamageTest : public FolderTest, public ::testing::WithParamInterface<DamageCase> {
 protected:
  void Store(const std::string& key, const std::string& sqlValue) {
    { SettingsStore create(File()); }  // the file as the game makes it
    RawSql(File(), "INSERT OR REPLACE INTO settings(key, value) VALUES(" + key + ", " + sqlValue + ")");
  }
  std::string Quoted(const std::string& key) {
    auto rows = RawSql(File(), "SELECT quote(value) FROM settings WHERE key = '" + key + "'");
    return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " rows)";
  }
};

TEST_P(StoredValueDamageTest, IsLoggedReadAsTheDefaultAndKeptUntilWritten) {
  const DamageCase& c = GetParam();
  Store("'gold'", c.stored);
  {
    testing_support::LogCapture log;
    Engine engine(Options());
    // What the player record does on its first use: a present key is not created again.
    EXPECT_TRUE(StoredSettings::HasKey("gold")) << "present, whatever its value";
    if (!StoredSettings::HasKey("gold")) StoredSettings::SetInt("gold", 0);
    EXPECT_EQ(StoredSettings::GetInt("gold"), c.read);
    EXPECT_EQ(StoredSettings::GetInt("gold", 25), c.logged ? 25 : c.read) << "the reader's default";
    StoredSettings::SetInt("level", 4);  // other writes go on
    StoredSettings::Save();
    engine.NotifyQuit();
    if (c.logged) {
      EXPECT_EQ(log.Count(LogLevel::Warning, c.logged), 1);
      EXPECT_EQ(log.Count("'gold'"), 1) << "said once";
    } else {
      EXPECT_EQ(log.Count("'gold'"), 0);
    }
  }
  EXPECT_EQ(Quoted("gold"), c.quoted) << "left as it was";
  EXPECT_EQ(Quoted("level"), "4");

  // Once the game writes the key, its value is the game's.
  {
    Engine engine(Options());
    StoredSettings::SetInt("gold", 7);
  }
  EXPECT_EQ(Quoted("gold"), "7");
  Engine engine(Options());
  EXPECT_EQ(StoredSettings::GetInt("gold"), 7);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredValueDamageTest, ::testing::ValuesIn(kDamage),
                         testing_support::LabelName);

using StoredKeyTest = StoredValueDamageTest;

TEST_F(StoredKeyTest, AKeyWithANulByteNeverShadowsTheRealOne) {
  // "gold\0x" left in the file: read as C text it would be "gold".
  Store("'gold' || char(0) || 'x'", "999");
  RawSql(File(), "INSERT INTO settings(key, value) VALUES('gold', 41)");
  auto before = RawRows(File());
  {
    testing_support::LogCapture log;
    Engine engine(Options());
    EXPECT_EQ(StoredSettings::GetInt("gold"), 41);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "The stored setting key 'gold\\0x' in the file is refused (it holds a NUL byte): the row is "
                        "ignored and left as it is"),
              1);

    // Keys the game passes are checked the same way, and refused before use.
    const std::string_view nulKey("gold\0x", 6);
    StoredSettings::SetInt(nulKey, 5);
    StoredSettings::SetString(nulKey, "five");
    EXPECT_FALSE(StoredSettings::HasKey(nulKey));
    EXPECT_EQ(StoredSettings::GetInt(nulKey, -1), -1);
    StoredSettings::DeleteKey(nulKey);
    StoredSettings::SetInt("", 5);
    EXPECT_FALSE(StoredSettings::HasKey(""));
    EXPECT_EQ(StoredSettings::GetInt("gold"), 41);
    EXPECT_EQ(log.Count(LogLevel::Error, "The stored setting key 'gold\\0x' is refused: it holds a NUL byte"), 1)
        << "said once per key";
    EXPECT_EQ(log.Count(LogLevel::Error, "The stored setting key '' is refused: it is empty"), 1);
    engine.NotifyQuit();
  }
  EXPECT_EQ(RawRows(File()), before) << "nothing written, the odd row left as it was";
}

TEST_F(StoredKeyTest, AKeyOfAnotherKindInTheFileIsIgnoredAndKept) {
  Store("X'676F6C64'", "999");  // the bytes of "gold", stored as a blob
  auto before = RawRows(File());
  {
    testing_support::LogCapture log;
    Engine engine(Options());
    EXPECT_FALSE(StoredSettings::HasKey("gold"));
    StoredSettings::SetInt("gold", 3);
    EXPECT_EQ(log.Count(LogLevel::Warning, "A stored setting whose key is not text is ignored and left in the file"),
              1);
  }
  auto after = RawRows(File());
  EXPECT_EQ(after.size(), before.size() + 1);
  for (const std::string& row : before) EXPECT_NE(std::find(after.begin(), after.end(), row), after.end()) << row;
}

}  // namespace
