#pragma once
// The in-game screen of the three leaderboards: the top rows and the player's
// own rank of each. The board screen provides this (Provided<BoardScreen>);
// until it does, showing the boards is a debug line.
#include <string>
#include <vector>

#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"
#include "platform/backend/BackendClient.h"

struct ShownBoard {
  std::string id;         // the board's identifier in the games service
  std::string titleKey;   // the localisation key of its title
  bool answered = false;  // false: the board could not be read
  engine::Board rows;
};

class BoardScreen {
 public:
  virtual ~BoardScreen() = default;
  virtual void ShowBoards(const std::vector<ShownBoard>& /*boards*/) { LogNotYetInGame("LeaderboardScreen.Show"); }

  static BoardScreen& Default() {
    static BoardScreen logging;
    return logging;
  }
};
