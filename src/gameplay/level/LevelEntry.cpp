#include "gameplay/level/LevelEntry.h"

#include "gameplay/autoplay/AutoPlayer.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/catalogue/DataManager.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/render/RenderSystem.h"

using namespace engine;

Countries CountryOfLevel(int level) {
  GameManager* gm = GameManager::Instance();
  if (!gm || level < 1 || level > int(gm->levels.size())) return Countries::Normal;
  return gm->levels[size_t(level - 1)].country;
}

bool EnterLevel(int level) {
  GameManager* gm = GameManager::Instance();
  if (!gm || level < 1 || level > int(gm->levels.size())) {
    Log::Error(Format("Level {0} is not in the catalogue", level));
    return false;
  }
  if (Cat* cat = Cat::Instance()) cat->SetSkin(CountryOfLevel(level));
  if (CacheManager* cache = CacheManager::Instance())
    cache->DownLoadBurderBeatenPieces(gm->levels[size_t(level - 1)]._foodPieceTemplate.beatenFoodPieces);
  gm->StartLevel(level);
  return true;
}

namespace {
class CommandLineLevel : public Component {
 public:
  int level = 1;
  bool autoplay = false;
  float skill = 1;
  void Start() override {
    if (!EnterLevel(level)) {
      GameManager* gm = GameManager::Instance();
      if (!gm || gm->levels.empty()) {
        Application::Fail(Format("the level catalogue '{0}' could not be read", DataManager::kCatalogue));
      } else {
        Application::Fail(Format("level {0} is not in the catalogue (levels 1 to {1})", level, gm->levels.size()));
      }
      return;
    }
    if (autoplay) {
      gameObject().AddComponent<AutoPlayer>()->skill = skill;
      // Nobody watches an off-screen automated run: draw only the frames captured.
      RenderSystem::Of(engine::Engine::Current()).SetHeadlessDrawing(false);
    }
  }
};
}  // namespace

bool LevelFromCommandLineDecided() {
  GamePlayManager* gpm = GamePlayManager::Instance();
  return gpm && gpm->IsDecided();
}

void StartLevelFromCommandLine(int level, bool autoplay, float skill) {
  GameObject* entry = GameObject::Create("LevelEntry");
  auto* c = entry->AddComponent<CommandLineLevel>();
  c->level = level;
  c->autoplay = autoplay;
  c->skill = skill;
}
