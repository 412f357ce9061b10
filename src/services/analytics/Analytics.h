#pragma once
// The level events the game reports to analytics. The analytics manager
// provides this (Provided<Analytics>); until it does, each report is a debug line.
#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void StartLevelPlaying() { LogNotYetInGame("AnalytincManager.StartLevelPlaying"); }
  virtual void EndPlayLevelWin() { LogNotYetInGame("AnalytincManager.EndPlayLevelWin"); }
  virtual void EndPlayLevelLose() { LogNotYetInGame("AnalytincManager.EndPlayLevelLose"); }

  static Analytics& Default() {
    static Analytics logging;
    return logging;
  }
};
