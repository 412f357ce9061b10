#pragma once
// What start-up asks of the account layer: open the backend services, then try
// to restore the previous sign-in. The online manager provides this
// (Provided<AccountSession>); until it does, there is never a session and the
// answer comes at once, so start-up goes on offline.
#include <functional>

#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"

class AccountSession {
 public:
  virtual ~AccountSession() = default;
  virtual void Initialize() { LogNotYetInGame("OnlineManager.Initialize"); }
  // `onComplete(signedIn)` runs exactly once, on the main thread.
  virtual void OnTryReconectAuthentificate(std::function<void(bool)> onComplete) {
    LogNotYetInGame("OnlineManager.OnTryReconectAuthentificate");
    if (onComplete) onComplete(false);
  }
  // Stops and restarts the answer to friend challenges around random and bot matches.
  virtual void StopChallengeEventListening() { LogNotYetInGame("OnlineManager.StopChallengeEventListening"); }

  static AccountSession& Default() {
    static AccountSession none;
    return none;
  }
};
