/*
 * Puts the cat in the right costume and hands a level or challenge to the game manager, which
 * starts it. The command-line functions only create an object with a component on it. That
 * component's Start checks the request against the catalogue, goes through EnterLevel or
 * EnterChallenge, and attaches the automatic player last, so a rejected request ends the run as
 * failed without one.
 */
#include "gameplay/level/LevelEntry.h"

#include "gameplay/autoplay/AutoPlayer.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/catalogue/DataManager.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/render/RenderSystem.h"

using namespace engine;

// The costumes repeat every six levels: level 1 gives index 0 (Normal), level 6 gives index 5
// (Boss), and level 7 is Normal again. The level must be at least 1, since a lower one can make
// the index negative; EnterLevel checks this before calling.
Countries CountryOfLevel(int level) {
  static const Countries order[] = {Countries::Normal, Countries::USA,    Countries::Japan,
                                    Countries::France, Countries::Italian, Countries::Boss};
  return order[size_t((level - 1) % 6)];
}

bool EnterLevel(int level) {
  GameManager* gm = GameManager::Instance();
  if (!gm || level < 1 || level > int(gm->levels.size())) {
    Log::Error(Format("Level {0} is not in the catalogue", level));
    return false;
  }
  // Nothing is touched until the number has passed the check, so a rejected level leaves the
  // costume and the pool as they were.
  if (Cat* cat = Cat::Instance()) cat->SetSkin(CountryOfLevel(level));
  if (CacheManager* cache = CacheManager::Instance())
    cache->DownLoadBurderBeatenPieces(gm->levels[size_t(level - 1)]._foodPieceTemplate.beatenFoodPieces);
  gm->StartLevel(level);
  return true;
}

// Reports no result: without a game manager the costume still changes but no challenge starts.
void EnterChallenge(ChallengeKind kind) {
  if (Cat* cat = Cat::Instance()) cat->SetSkin(kind == ChallengeKind::boss ? Countries::Boss : Countries::Normal);
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (kind == ChallengeKind::boss) gm->OnBossChallange();
  else gm->OnTimeChallange();
}

// Also 0 when there is no level controller, so callers can't tell that from an empty or missing
// catalogue.
int ChallengeCount(ChallengeKind kind) {
  GamePlayManager* gpm = GamePlayManager::Instance();
  if (!gpm) return 0;
  if (kind == ChallengeKind::boss)
    return gpm->_bossChallangeItemData ? int(gpm->_bossChallangeItemData->_bossChallangeItemData.size()) : 0;
  return gpm->_timeLevelData ? int(gpm->_timeLevelData->_timeChallangeItemDatas.size()) : 0;
}

namespace {
const char* KindName(ChallengeKind kind) { return kind == ChallengeKind::boss ? "boss" : "time"; }

// Nobody watches an off-screen automated run: draw only the frames captured.
void Autoplay(GameObject& host) {
  host.AddComponent<AutoPlayer>();
  RenderSystem::Of(engine::Engine::Current()).SetHeadlessDrawing(false);
}

class CommandLineChallenge : public Component {
 public:
  ChallengeKind kind = ChallengeKind::time;
  int index = 0;  // 1 = the first; 0 = the stored one
  bool autoplay = false;
  void Start() override {
    int count = ChallengeCount(kind);
    if (count == 0) {
      Application::Fail(Format("the {0} challenge catalogue could not be read", KindName(kind)));
      return;
    }
    // Checked before anything is stored, so an index that is too large leaves the current
    // challenge unchanged.
    if (index > count) {
      Application::Fail(Format("{0} challenge {1} is not in the catalogue (challenges 1 to {2})", KindName(kind),
                               index, count));
      return;
    }
    if (index > 0) {
      // The stored position counts from 0: index 3 on the command line is stored as 2.
      if (kind == ChallengeKind::boss) BossChallange::SetLastChallangeItem(index - 1);
      else TimeLevelData::SetLastChallangeItem(index - 1);
    }
    EnterChallenge(kind);
    if (autoplay) Autoplay(gameObject());
  }
};

class CommandLineLevel : public Component {
 public:
  int level = 1;
  bool autoplay = false;
  void Start() override {
    if (!EnterLevel(level)) {
      GameManager* gm = GameManager::Instance();
      // EnterLevel fails the same way in both cases, so the catalogue is looked at again to choose
      // the message.
      if (!gm || gm->levels.empty()) {
        Application::Fail(Format("the level catalogue '{0}' could not be read", DataManager::kCatalogue));
      } else {
        Application::Fail(Format("level {0} is not in the catalogue (levels 1 to {1})", level, gm->levels.size()));
      }
      return;
    }
    if (autoplay) Autoplay(gameObject());
  }
};
}  // namespace

// Stays false while the continue screen is offered, because only the won and lost states count as
// decided.
bool LevelFromCommandLineDecided() {
  GamePlayManager* gpm = GamePlayManager::Instance();
  return gpm && gpm->IsDecided();
}

void StartLevelFromCommandLine(int level, bool autoplay) {
  GameObject* entry = GameObject::Create("LevelEntry");
  auto* c = entry->AddComponent<CommandLineLevel>();
  // Start reads these fields, so they are filled right after the component is added.
  c->level = level;
  c->autoplay = autoplay;
}

void StartChallengeFromCommandLine(ChallengeKind kind, int index, bool autoplay) {
  GameObject* entry = GameObject::Create("ChallengeEntry");
  auto* c = entry->AddComponent<CommandLineChallenge>();
  c->kind = kind;
  c->index = index;
  c->autoplay = autoplay;
}
