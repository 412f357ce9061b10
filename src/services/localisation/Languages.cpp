/*
 * Maps a language code to its variant index and font, and puts numbers into marked texts.
 */
#include "services/localisation/Languages.h"

#include "platform/storage/StoredSettings.h"
#include "services/DeviceKeys.h"

namespace languages {

int VariantIndex(std::string_view code) {
  for (size_t i = 0; i < kVariantOrder.size(); ++i)
    if (code == kVariantOrder[i]) return int(i);
  return -1;
}

bool UsesCjkFont(std::string_view code) { return code == kChinese || code == kJapanese; }

std::string Stored() { return engine::StoredSettings::GetString(keys::kLanguage); }

// Builds a new string instead of replacing in place, so a 1 inside the number is not replaced
// again: "Level 1" with 12 gives "Level 12".
std::string WithNumber(std::string_view text, int number) {
  const std::string digits = std::to_string(number);
  std::string out;
  for (char c : text) {
    if (c == '1') out += digits;
    else out += c;
  }
  return out;
}

}  // namespace languages
