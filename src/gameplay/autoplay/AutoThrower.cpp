/*
 * Watches the level state every frame and, when play begins, replaces the previous AutoPlayer with
 * a new one on the same object.
 */
#include "gameplay/autoplay/AutoThrower.h"

#include "gameplay/autoplay/AutoPlayer.h"
#include "gameplay/level/GamePlayManager.h"

using namespace engine;

namespace {
bool InPlay(LevelState s) {
  return s == LevelState::stage || s == LevelState::stageChange || s == LevelState::bossStage ||
         s == LevelState::explosion || s == LevelState::continueOffer;
}
}  // namespace

void AutoThrower::Update() {
  GamePlayManager* gm = GamePlayManager::Instance();
  bool playing = gm && InPlay(gm->state());
  // Only the step from not playing to playing counts, so going from stage to bossStage keeps the
  // current player.
  if (playing && !playing_) {
    // A level or challenge has started: a player who knows only this one.
    if (AutoPlayer* old = player_.Get()) Destroy(old);
    AutoPlayer* fresh = gameObject().AddComponent<AutoPlayer>();
    fresh->skill = skill;
    fresh->endsRun = false;
    player_ = fresh;
  }
  playing_ = playing;
}
