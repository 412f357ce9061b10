/*
 * Builds the game's configuration in layers: the defaults in the struct, then the packaged file,
 * then an optional file in the data folder, each laid over the one before. Both files pass through
 * Apply, and Describe lists the names their members go by. Problems are gathered in a context per
 * file and logged, so a bad file still leaves a complete configuration.
 */
#include "services/configuration/GameConfiguration.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/Engine.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/JsonText.h"
#include "platform/data/ReadContext.h"

namespace {

using engine::Json;
using engine::ReadContext;

// Each member the file gives well replaces the one before; the others stay.
void Apply(const Json& doc, GameConfiguration& into, ReadContext& context) {
  engine::ReadFields(doc, into, engine::RecordFields<GameConfiguration>(), context);
}

void ApplyOverride(const std::string& file, GameConfiguration& into) {
  std::error_code ec;
  // With the error code overload a failed check does not throw; it returns false and counts as no
  // file.
  if (!std::filesystem::exists(file, ec)) return;  // nothing to override
  ReadContext context(file);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Json doc;
  // This catches a file that could not be opened. An empty file passes the test and reaches the
  // parser as empty text. Members are applied only after a successful parse, so a file that does
  // not parse changes nothing.
  if (!in) context.Fail("cannot be read");
  else if (engine::ParseJsonText(text.str(), doc, context)) Apply(doc, into, context);
  context.LogErrors();
}

// A type private to this code, under which the engine's instances hold the configuration.
struct CurrentConfiguration {
  GameConfiguration value;
};

}  // namespace

// The quoted names are the keys looked for in the JSON files, so changing one stops existing files
// from setting that member. A new member needs an entry here before a file can set it.
void GameConfiguration::Describe(engine::Fields<GameConfiguration>& f) {
  f.Field("serverAddress", &GameConfiguration::serverAddress)
      .Field("roomServerAddress", &GameConfiguration::roomServerAddress)
      .Field("realtimeDatabaseUrl", &GameConfiguration::realtimeDatabaseUrl)
      .Field("storageBucketUrl", &GameConfiguration::storageBucketUrl)
      .Field("avatarUriPrefix", &GameConfiguration::avatarUriPrefix)
      .Field("passwordInfix", &GameConfiguration::passwordInfix)
      .Field("roomApplicationId", &GameConfiguration::roomApplicationId)
      .Field("roomRegion", &GameConfiguration::roomRegion)
      .Field("topLevelLeaderboardID", &GameConfiguration::topLevelLeaderboardID)
      .Field("topScoreLeaderboardID", &GameConfiguration::topScoreLeaderboardID)
      .Field("bossFightLeaderboardID", &GameConfiguration::bossFightLeaderboardID)
      .Field("gamesServiceClientId", &GameConfiguration::gamesServiceClientId)
      .Field("facebookAppId", &GameConfiguration::facebookAppId)
      .Field("placementGameId", &GameConfiguration::placementGameId)
      .Field("preloadingApplicationId", &GameConfiguration::preloadingApplicationId)
      .Field("rewardedVideoAdUnitId", &GameConfiguration::rewardedVideoAdUnitId)
      .Field("placementTestMode", &GameConfiguration::placementTestMode)
      .Field("storePageUrl", &GameConfiguration::storePageUrl)
      .Field("facebookPageId", &GameConfiguration::facebookPageId)
      .Field("facebookPageUrl", &GameConfiguration::facebookPageUrl)
      .Field("instagramAccount", &GameConfiguration::instagramAccount)
      .Field("instagramPageUrl", &GameConfiguration::instagramPageUrl)
      .Field("languageLabels", &GameConfiguration::languageLabels);
}

// The order decides which file wins. If the packaged file sets roomRegion to "a" and the override
// to "b", the result is "b"; if the override leaves it out, "a" stays; if neither sets it, the
// default "local" remains.
GameConfiguration GameConfiguration::Read(const std::string& overrideFile) {
  GameConfiguration config;
  ReadContext context(kFileName);
  Json packaged;
  if (engine::AssetFiles::ReadJson(kFileName, packaged, context)) Apply(packaged, config, context);
  context.LogErrors();
  ApplyOverride(overrideFile, config);
  return config;
}

// The override path is worked out inside the factory, so the data folder has to be settled before
// the first call. The result is a reference into an object the engine's instances own, so it must
// not be kept beyond them.
const GameConfiguration& GameConfiguration::Current() {
  return engine::Engine::Current()
      .instances()
      .Own<CurrentConfiguration>([] {
        std::string file = (std::filesystem::path(engine::Application::persistentDataPath()) / kFileName).string();
        return std::make_unique<CurrentConfiguration>(CurrentConfiguration{Read(file)});
      })
      .value;
}
