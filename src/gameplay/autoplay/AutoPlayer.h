#pragma once
// The built-in player: it sees what a player sees (where the pieces, bombs, stuck
// weapons and the boss are, and how the food turns) and taps when the weapon's
// path will cross a plain piece (or the boss) and neither a bomb nor a stuck weapon.
// Like a person, after 10 s without such a throw it takes the best chance it sees.
// In a time challenge it follows the flying pieces as they move and throws
// where one will cross the weapon's path and no bomb will.
// When the level (or challenge) is decided it prints one line and ends the run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Engine.h"

class AutoPlayer : public engine::Component {
 public:
  // Frames to wait after a throw before looking again.
  int cooldownFrames = 6;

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
  std::optional<Chance> ChanceNow() const;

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
  int targetFrames_ = 0;
  // Since the last throw: frames waited, and the widest danger margin seen lately.
  int waitedFrames_ = 0;
  float bestMargin_ = -1e9f;
  int bestMarginAge_ = 0;
};
