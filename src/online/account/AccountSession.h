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
  // Whether the account's services can be reached now (the screens' online buttons ask first).
  virtual bool Connected() { return false; }
  // Signs in with the Facebook session; `onComplete(success)` runs exactly once, on the main thread.
  virtual void FacebookLogin(std::function<void(bool)> onComplete) {
    LogNotYetInGame("OnlineManager.FacebookLogin");
    if (onComplete) onComplete(false);
  }
  // `onComplete` may be empty.
  virtual void SignOut(std::function<void()> onComplete) {
    LogNotYetInGame("OnlineManager.SignOut");
    if (onComplete) onComplete();
  }

  static AccountSession& Default() {
    static AccountSession none;
    return none;
  }
};
