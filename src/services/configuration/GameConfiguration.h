#pragma once
// The maker's configuration: where the backend and its storage are, the
// identifiers of the advertising and leaderboard accounts, the store and social
// links. Read once per run from the packaged GameConfiguration.json, then from a
// file of the same name in the data folder, member by member: a member that
// neither file gives well keeps its default. Problems are logged with the file
// and the place in it.
#include <string>
#include <vector>

#include "platform/data/Fields.h"

struct GameConfiguration {
  static constexpr const char* kFileName = "GameConfiguration.json";

  // The backend and room service to use; empty runs both in-process on loopback.
  std::string serverAddress;
  // The room service ("HOST:PORT", UDP); empty runs one in-process on loopback.
  std::string roomServerAddress;
  std::string realtimeDatabaseUrl = "/database";
  std::string storageBucketUrl = "/storage";
  // Avatar addresses are this prefix + the storage path; absolute, ending in "/".
  std::string avatarUriPrefix = "https://avatars.tabbymunch.example/";
  // Part of the generated passwords of anonymous accounts: five characters.
  std::string passwordInfix = "TbM7q";
  std::string roomApplicationId = "tabbymunch";
  std::string roomRegion = "local";
  std::string topLevelLeaderboardID = "topLevel";
  std::string topScoreLeaderboardID = "topScore";
  std::string bossFightLeaderboardID = "bossFight";
  std::string gamesServiceClientId = "tabbymunch";
  std::string facebookAppId = "tabbymunch";
  std::string placementGameId = "tabbymunch-placement";
  std::string preloadingApplicationId = "tabbymunch-preloading";
  std::string rewardedVideoAdUnitId = "tabbymunch-rewarded";
  bool placementTestMode = false;
  std::string storePageUrl = "https://store.tabbymunch.example/app/com.tabbymunch.game";
  std::string facebookPageId = "tabbymunch";
  std::string facebookPageUrl = "https://www.facebook.com/tabbymunch";
  std::string instagramAccount = "tabbymunch";
  // Where the Instagram account opens on a device without the Instagram app.
  std::string instagramPageUrl = "https://www.instagram.com/tabbymunch";
  // The settings screen's language list, in the order chinese, eng, japanese, rus, ukr.
  std::vector<std::string> languageLabels = {"中文", "English", "日本語", "Русский", "Українська"};

  // The configuration of the running engine, read on first use.
  static const GameConfiguration& Current();
  // Reads the packaged file and then `overrideFile` over the defaults.
  static GameConfiguration Read(const std::string& overrideFile);

  static void Describe(engine::Fields<GameConfiguration>& f);
};
