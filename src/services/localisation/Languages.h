#pragma once
// The five languages of the game. Their codes are the names of the language
// files ("Files/" + code) and the stored value of "language".
#include <array>
#include <string>
#include <string_view>

namespace languages {

inline constexpr const char* kEnglish = "eng";
inline constexpr const char* kRussian = "rus";
inline constexpr const char* kUkrainian = "ukr";
inline constexpr const char* kJapanese = "japanese";
inline constexpr const char* kChinese = "chinese";
inline constexpr const char* kDefault = kEnglish;

// The order of the per-language pictures and texts in the scenes.
inline constexpr std::array<const char*, 5> kVariantOrder = {kChinese, kEnglish, kJapanese, kRussian, kUkrainian};

// The place of `code` in kVariantOrder, or -1 for a code the game does not know.
int VariantIndex(std::string_view code);
// Chinese and Japanese are drawn in the CJK font.
bool UsesCjkFont(std::string_view code);
// The stored "language" (empty when none was ever chosen).
std::string Stored();
// `text` with every digit 1 replaced by `number`: the texts mark their number so.
std::string WithNumber(std::string_view text, int number);

}  // namespace languages
