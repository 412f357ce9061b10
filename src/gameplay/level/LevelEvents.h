#pragma once
// What a level asks of the screens above it. The level controller and the game
// manager raise these; the level screens subscribe at start-up. The lists belong
// to the running engine, so every run (and test) starts with no subscribers, and
// a test sees what was raised.
#include <string>

#include "foundation/Event.h"

struct LevelEvents {
  // Game screen: background and pattern pictures; the clock (seconds, shown);
  // lives, score, gold and progress redrawn; the challenge caption (text, shown).
  Event<const std::string&, const std::string&> updateBG{"GameScreen.UpdateBG"};
  Event<float, bool> updateTime{"GameScreen.UpdateTime"};
  Event<> updateUI{"GameScreen.UpdateUI"};
  Event<const std::string&, bool> updateProgress{"GameScreen.UpdateProgress"};
  Event<> showGameScreen{"GameScreen.Show"};
  Event<> hideGameScreen{"GameScreen.Hide"};
  // The lives ran out with the continue unused.
  Event<> showContinue{"ContinueScreen.Show"};
  Event<> hideContinue{"ContinueScreen.Hide"};
  // A level ended: lost simple level; time or boss challenge won (true) or lost.
  Event<> showGameOver{"GameOverScreen.Show"};
  Event<bool> showTimeChallengeEnd{"GameOverChallangeScreen.ShowTime"};
  Event<bool> showBossChallengeEnd{"GameOverChallangeScreen.ShowBoss"};
  // The boss of a simple level died: the level is won.
  Event<> showBossDefeated{"BossDefeatedScreen.Show"};
  Event<> showHome{"HomeScreen.Show"};
  Event<> hideHome{"HomeScreen.Hide"};
  Event<> hideScreensOnBackToMenu{"ScreenManager.HideScreensOnBackToMenu"};

  static LevelEvents& Of() {
    return engine::Engine::Current().instances().Own<LevelEvents>([] { return std::make_unique<LevelEvents>(); });
  }
};
