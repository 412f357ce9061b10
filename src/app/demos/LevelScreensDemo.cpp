/*
 * Registers a scene per screen name; each loads the main scene and adds a component whose
 * coroutine enters level 1, fills in sample values and calls into the game's own managers or
 * screen to bring up the wanted one. Waits between the steps give the home screen and then the
 * level time to come up. The coroutine stops quietly if the level can't be entered or its managers
 * are missing.
 */
#include "app/demos/LevelScreensDemo.h"

#include <string>

#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"

using namespace engine;

namespace {
class LevelScreensDemo : public Component {
 public:
  std::string screen;
  void Start() override { StartRoutine(Open()); }

 private:
  Routine Open() {
    co_await WaitForSeconds(0.6f);  // the home screen's slot is up
    TBM::Player& player = TBM::Player::Instance();
    player.gold = 45;
    if (!EnterLevel(1)) co_return;
    player.score = 27;
    co_await WaitForSeconds(1.0f);
    GamePlayManager* gpm = GamePlayManager::Instance();
    GameManager* gm = GameManager::Instance();
    if (!gpm || !gm) co_return;
    gpm->progressPercent = 0.45f;
    // The values above were written straight into fields, so the display has to be told to
    // refresh.
    LevelEvents::Of().updateUI.Raise();
    // The name "game" matches no branch and leaves the plain level on show.
    if (screen == "pause") {
      if (GameScreen* game = levelscreens::TheGameScreen()) game->ShowPauseScreen();
    } else if (screen == "continue") {
      player.lifeCount = 0;
      gpm->OnLoseAllLifes();
    } else if (screen == "gameover") {
      player.lifeCount = 0;
      // This flag is what separates game over from the "continue" case, which makes the same call.
      gpm->isAvailableToContinue = false;
      gpm->OnLoseAllLifes();
    } else if (screen == "bossdefeated") {
      player.lifeCount = 1;
      gm->killedBosses = 1;
      gm->OnBossDefeated();
    } else if (screen == "timewon") {
      gm->GameOverTime(true);
    } else if (screen == "bosslost") {
      gm->GameOverBoss(false);
      gm->GameOverBoss(false);  // the second loss offers lives for a video
    }
  }
};
}  // namespace

void RegisterLevelScreensDemo() {
  // These names must match the strings compared in Open; an unmatched one would show the plain
  // level.
  for (const char* name : {"game", "pause", "continue", "gameover", "timewon", "bosslost", "bossdefeated"}) {
    std::string screen = name;
    SceneRegistry::Register("level-screens-demo-" + screen, [screen] {
      if (!SceneManager::BuildSceneFile("Main")) return false;
      GameObject::Create("LevelScreensDemo")->AddComponent<LevelScreensDemo>()->screen = screen;
      return true;
    });
  }
}
