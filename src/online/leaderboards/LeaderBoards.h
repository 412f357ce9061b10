#pragma once
// The three store leaderboards the game posts to: best score, highest level and
// bosses defeated. The leaderboard controller provides this
// (Provided<LeaderBoards>); until it does, each post is a debug line.
#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"

class LeaderBoards {
 public:
  virtual ~LeaderBoards() = default;
  virtual void SendScore(int /*score*/) { LogNotYetInGame("LeaderBoardController.SendScore"); }
  virtual void SendTopLevel(int /*level*/) { LogNotYetInGame("LeaderBoardController.SendTopLevel"); }
  virtual void SendBossFight(int /*bosses*/) { LogNotYetInGame("LeaderBoardController.SendBossFight"); }

  static LeaderBoards& Default() {
    static LeaderBoards logging;
    return logging;
  }
};
