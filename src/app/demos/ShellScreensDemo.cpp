/*
 * Registers four demo scenes that build the stored "Main" scene, add one component carrying a
 * screen name, and let its routine open that screen after a short wait. Each branch of the routine
 * prepares only the state its own screen needs, then goes through the level screen helpers. The
 * routine reads the name after its first wait, so setting it right after AddComponent is early
 * enough.
 */
#include "app/demos/ShellScreensDemo.h"

#include <string>

#include "gameplay/level/GameManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/screens/BossDefeatedScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"
#include "platform/storage/StoredSettings.h"
#include "shell/map/MapController.h"
#include "shell/player/Player.h"
#include "shell/player/StoredKeys.h"
#include "shell/screens/ScreenManager.h"

using namespace engine;

namespace {
class ShellScreensDemo : public Component {
 public:
  std::string screen;
  void Start() override { StartRoutine(Open()); }

 private:
  Routine Open() {
    co_await WaitForSeconds(0.6f);  // the home screen is up
    TBM::Player& player = TBM::Player::Instance();
    player.gold = 180;
    if (screen == "map") {
      // Progress is stored before the map is shown: level 4 is already in the unlocked list and
      // also queued in levelsForUnlocking, while level 3 stays the active one.
      StoredSettings::SetString(keys::kUnlockedLevels, R"({"unlockedLevels":[1,2,3,4]})");
      StoredSettings::SetInt(keys::kActiveLevel, 3);
      StoredSettings::SetInt(keys::kFirstMap, 0);
      if (MapController* map = MapController::Instance()) {
        map->levelsForUnlocking = {4};
        levelscreens::ShowMapOrHome();
      }
    } else if (screen == "weapons") {
      levelscreens::ShowOrStandIn(&ScreenManager::weaponsScreen, "WeaponsScreen.Show");
    } else if (screen == "shop") {
      levelscreens::ShowOrStandIn(&ScreenManager::shopScreen, "ShopScreen.Show");
    } else if (screen == "wheel") {
      // The wheel is reached through a boss win: enter level 1, report a defeat with the count
      // preset to 3, then call Next on the defeat screen. If a step finds nothing to work on, the
      // demo stops there.
      if (!EnterLevel(1)) co_return;
      co_await WaitForSeconds(0.5f);
      GameManager* gm = GameManager::Instance();
      if (!gm) co_return;
      gm->killedBosses = 3;
      gm->OnBossDefeated();
      co_await WaitForSeconds(0.5f);
      if (BossDefeatedScreen* defeated = levelscreens::TheBossDefeatedScreen()) defeated->Next();
    }
  }
};
}  // namespace

void RegisterShellScreensDemo() {
  for (const char* name : {"map", "weapons", "shop", "wheel"}) {
    std::string screen = name;
    // The lambda keeps its own copy of the name, because it runs when the scene is loaded, long
    // after this loop has ended.
    SceneRegistry::Register(screen + "-demo", [screen] {
      if (!SceneManager::BuildSceneFile("Main")) return false;
      GameObject::Create("ShellScreensDemo")->AddComponent<ShellScreensDemo>()->screen = screen;
      return true;
    });
  }
}
