#pragma once
// The network scene's match maker as the scene tool reaches it. The match maker
// provides it (Provided<MatchMaker>) when it wakes in "NetworkScene"; until then
// Find() is empty. Whether online matches can start at all is OnlinePlay's
// answer: the room connector provides it; its default says no, so the play
// entries show the no-connection popup and the game stays where it is.
#include "foundation/Provided.h"

class MatchMaker {
 public:
  virtual ~MatchMaker() = default;
  virtual void StartRandomMatch() = 0;
  virtual void StartBotMatch() = 0;
  virtual void ShowFriendChallangeView() = 0;
};

class OnlinePlay {
 public:
  virtual ~OnlinePlay() = default;
  virtual bool CanPlayOnline() { return false; }

  static OnlinePlay& Default() {
    static OnlinePlay none;
    return none;
  }
};
