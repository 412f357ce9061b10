/*
 * Loads, saves and searches the list of unlocked levels. Load parses the stored text as JSON and
 * takes the usable integers; text that does not parse to an object goes to NumbersIn, which scans
 * it by character. Whenever something was left out or had to be scanned, Load logs it and hands
 * non-empty text to KeepUnreadText before returning what it could read.
 */
#include "shell/player/UnlockedLevelsStore.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/core/Application.h"
#include "platform/data/Resources.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/StoredKeys.h"

namespace {

// Checked before each narrowing to int, so an oversized number is dropped instead of turning into
// a different level.
bool FitsLevel(long long n) { return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max(); }

// The whole numbers of a damaged text, from its list on: what can still be read.
std::vector<int> NumbersIn(const std::string& text) {
  // Without the member name the search begins at the start of the text, so a bare or cut-off list
  // still counts: "[1,2" gives 1 and 2.
  size_t from = text.find("unlockedLevels");
  from = text.find('[', from == std::string::npos ? 0 : from);
  std::vector<int> numbers;
  if (from == std::string::npos) return numbers;
  for (size_t i = from + 1; i < text.size() && text[i] != ']';) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] == '-' && i + 1 < text.size() &&
                                                              std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      size_t end = i + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      bool whole = end >= text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
      // At most 11 characters, sign included, reach stoll, so it cannot overflow. 99999999999
      // passes this test and is then refused by FitsLevel.
      if (whole && end - i < 12) {
        long long n = std::stoll(text.substr(i, end - i));
        if (FitsLevel(n)) numbers.push_back(int(n));
      }
      i = end;
    } else {
      ++i;
    }
  }
  return numbers;
}

// Keeps text the game could not read beside the settings file, so nothing the
// player had is lost for good; the same text is kept once.
void KeepUnreadText(const std::string& text) {
  namespace fs = std::filesystem;
  fs::path file = fs::path(engine::Application::persistentDataPath()) / "UnlockedLevels.unread.txt";
  std::string last;
  if (std::ifstream in(file); in) {
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') last = line;
  }
  if (last == text) return;
  // Append mode keeps the texts saved earlier.
  std::ofstream out(file, std::ios::app);
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  out << "# stored UnlockedLevels that could not be read, kept at " << now << "\n" << text << "\n";
  if (!out) engine::Log::Error("Cannot keep the unread UnlockedLevels text in " + file.string());
}

}  // namespace

UnlockedLevels UnlockedLevelsStore::Load() {
  UnlockedLevels levels;
  // A missing key is a normal first start, not damage, so nothing is logged or kept.
  if (!engine::StoredSettings::HasKey(keys::kUnlockedLevels)) {
    levels.unlockedLevels = {1};
    return levels;
  }
  std::string text = engine::StoredSettings::GetString(keys::kUnlockedLevels);
  // With exceptions switched off, a syntax error yields a discarded value, which the next check
  // catches.
  engine::Json doc = engine::Json::parse(text, nullptr, false);
  bool unread = false;
  if (!doc.is_discarded() && doc.is_object()) {
    for (auto& [member, value] : doc.items()) {
      if (member != "unlockedLevels") {
        engine::Log::Warning("Stored UnlockedLevels: the unknown member '" + member + "' is ignored");
        unread = true;
        continue;
      }
      if (!value.is_array()) {
        unread = true;
        continue;
      }
      for (auto& n : value) {
        // A bad element costs only itself: [1,"x",3] loads 1 and 3 and marks the text as unread.
        if (n.is_number_integer() && FitsLevel(n.get<long long>())) {
          levels.unlockedLevels.push_back(n.get<int>());
        } else {
          unread = true;
        }
      }
    }
  } else {
    unread = true;
    // Valid JSON that is not an object also lands here, so a plain [1,2] still gives both levels.
    levels.unlockedLevels = NumbersIn(text);
  }
  if (unread) {
    engine::Log::Error(engine::Format("Stored UnlockedLevels is damaged; read levels {0} of '{1}'",
                                      engine::JsonUtility::ToJson(levels), text));
    if (!text.empty()) KeepUnreadText(text);  // empty: a value of another type, which stays in its row
  }
  // Also covers a stored empty list and a text with no usable number, so the result of Load is
  // never empty.
  if (levels.unlockedLevels.empty()) levels.unlockedLevels = {1};
  return levels;
}

void UnlockedLevelsStore::Save(const UnlockedLevels& levels) {
  // Replaces the whole stored list, so pass the full set and not just a newly opened level.
  engine::StoredSettings::SetString(keys::kUnlockedLevels, engine::JsonUtility::ToJson(levels));
}

bool UnlockedLevelsStore::Contains(const UnlockedLevels& levels, int level) {
  return std::find(levels.unlockedLevels.begin(), levels.unlockedLevels.end(), level) != levels.unlockedLevels.end();
}
