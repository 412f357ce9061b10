#pragma once
// The unlocked levels as the level map keeps them, which the game manager adds
// to when a level is won. The map provides this (Provided<UnlockLists>); until it
// does, the stored list is read and written directly and the unlock animation
// request is a debug line.
#include <vector>

#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"
#include "shell/player/UnlockedLevelsStore.h"

class UnlockLists {
 public:
  virtual ~UnlockLists() = default;
  virtual void LoadUnlockedLevelsData() { stored_ = UnlockedLevelsStore::Load(); }
  virtual std::vector<int>& unlockedLevels() { return stored_.unlockedLevels; }
  // The levels whose chains fall at the map's next showing.
  virtual void SetLevelsForUnlocking(const std::vector<int>& /*levels*/) {
    LogNotYetInGame("MapController.levelsForUnlocking");
  }
  virtual void SaveUnlockedLevelsData() { UnlockedLevelsStore::Save(stored_); }

  static UnlockLists& Default() {
    static UnlockLists stored;
    return stored;
  }

 private:
  UnlockedLevels stored_;
};
