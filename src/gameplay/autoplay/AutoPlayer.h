#pragma once
// The built-in player: it sees what a player sees (where the pieces, bombs, stuck
// weapons and the boss are, and how the food turns) and taps when the weapon's
// path will cross a plain piece (or the boss) and neither a bomb nor a stuck weapon.
// Like a person, after 10 s without such a throw it takes the best chance it sees.
// In a time challenge it follows the flying pieces as they move and throws
// where one will cross the weapon's path and no bomb will.
// When the level (or challenge) is decided it prints one line and ends the run.
//
// Its skill (0..1, 1 by default) makes it a person of that skill: below 1 it sees
// the plate late by a reaction delay (a turn that reverses, a new food, fool it
// for that long) and its taps land early or late by a random timing error.
// Skill 0.5, a casual player: 250 ms delay, timing error 60 ms (one standard deviation).
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/core/Random.h"

class AutoPlayer : public engine::Component {
 public:
  // Frames to wait after a throw before looking again.
  int cooldownFrames = 6;

  // 1: as sharp as the game allows; 0.5: a casual player. Set before Start.
  float skill = 1;
  // False: the run goes on after the level is decided (the player at every level, AutoThrower).
  bool endsRun = true;
  static constexpr float kDelayAtSkill0 = 0.5f;         // seconds of reaction delay at skill 0
  static constexpr float kTimingErrorAtSkill0 = 0.12f;  // seconds, one standard deviation, at skill 0
  static float ReactionDelay(float skill);
  static float TimingError(float skill);
  float ReactionDelay() const { return ReactionDelay(skill); }
  float TimingError() const { return TimingError(skill); }
  // Taps made so far (each one a press on the level's tap surface).
  int taps() const { return taps_; }

  void Start() override;
  void Update() override;

  // Seconds without a safe throw before the player takes its best chance.
  float patienceSeconds = 10;

  // Would a weapon thrown now hit a plain target and nothing dangerous?
  bool ShouldThrow() const;

  // A throw made now: whether it hits a plain target, and how far it passes from
  // the nearest danger (below 0: it hits one).
  struct Chance {
    bool plainHit = false;
    float dangerMargin = 1e9f;
    float neededMargin = 0;  // room the player leaves (weapons stuck in small turning bosses)
    bool Safe() const { return plainHit && dangerMargin > neededMargin; }
  };
  // Nothing to judge (no weapon waiting, the target still settling): nullopt.
  std::optional<Chance> ChanceNow() const { return ChanceAt(0); }
  // The same for a tap `after` seconds from now, as the turn is seen.
  std::optional<Chance> ChanceAt(float after) const;

 private:
  engine::Routine QuitSoon();
  struct Seen;
  void SeeFood(engine::GameObject& target, std::vector<Seen>& seen) const;
  void SeeBoss(engine::GameObject& target, std::vector<Seen>& seen) const;
  void SeeFlyingPieces(std::vector<Seen>& seen) const;
  // Where the flying pieces were lately, to tell how they move.
  void TrackFlyingPieces();
  struct Track {
    const engine::Object* piece;
    engine::Vector2 position;
    engine::Vector2 velocity;
    int frames;
  };
  std::vector<Track> tracks_;

  std::string what_;  // "level 3", "time challenge 2"
  int level_ = 0;
  int64_t startFrame_ = 0;
  int cooldown_ = 0;
  bool reported_ = false;
  // The turn as seen on screen: degrees per second, and frames since it changed sharply.
  float lastAngle_ = 0;
  float seenSpeed_ = 0;
  int steadyFrames_ = 0;
  bool haveAngle_ = false;
  // A new target (the next stage, the boss) is watched a moment before the first throw.
  const engine::Object* target_ = nullptr;
  int targetStage_ = 0;
  int targetFrames_ = 0;
  // Since the last throw: frames waited, and the widest danger margin seen lately.
  int waitedFrames_ = 0;
  float bestMargin_ = -1e9f;
  int bestMarginAge_ = 0;
  // Below skill 1: what the eye reports, a reaction delay late (turn speed, steady frames).
  struct Sight {
    float speed;
    int steady;
  };
  std::deque<Sight> seen_;
  float perceivedSpeed_ = 0;
  int perceivedSteady_ = 0;
  int delayFrames_ = 0;
  std::unique_ptr<engine::RandomGenerator> hand_;  // the timing error's draws (below skill 1 only)
  int tapInFrames_ = -1;  // a tap on its way: frames until the finger lands
  int taps_ = 0;
  void Tap();
  float Gaussian();
};
