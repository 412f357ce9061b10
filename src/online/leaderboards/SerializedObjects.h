#pragma once
// Plain records for leaderboard rows and Facebook friends.
#include <charconv>
#include <cstdint>
#include <string>

namespace Assets::Scripts::SerializedObject {

struct LeaderboardObject {
  int64_t Rank = 0;
  std::string PlayerName;
  int32_t Score = 0;

  LeaderboardObject() = default;
  // `score` is decimal text; text that is not a whole number in range gives 0.
  LeaderboardObject(int64_t rank, std::string playerName, const std::string& score)
      : Rank(rank), PlayerName(std::move(playerName)) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(score.data(), score.data() + score.size(), value);
    if (error == std::errc() && end == score.data() + score.size()) Score = value;
  }
};

struct FacebookObject {
  std::string Id;
  std::string Name;
  int32_t Level = 0;

  FacebookObject() = default;
  FacebookObject(std::string id, std::string name, int32_t level)
      : Id(std::move(id)), Name(std::move(name)), Level(level) {}
};

}  // namespace Assets::Scripts::SerializedObject
