#pragma once
// The game's Facebook session as the home and settings screens drive it: log in
// and out, and the player's first name and picture. The Facebook manager
// provides this (Provided<FacebookSession>); until it does there is no Facebook
// to reach, and the screens show the no-connection popup instead of trying.
#include <functional>
#include <memory>
#include <string>

#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"
#include "platform/render/PixelImage.h"

class FacebookSession {
 public:
  using Picture = std::shared_ptr<const engine::PixelImage>;

  virtual ~FacebookSession() = default;
  // Whether a login can be tried now (the service is there and reachable).
  virtual bool CanLogIn() { return false; }
  virtual bool IsLoggedIn() { return false; }
  // `onLogin(success)` runs exactly once, on the main thread.
  virtual void Login(std::function<void(bool)> onLogin) {
    LogNotYetInGame("FacebookManager.Login");
    if (onLogin) onLogin(false);
  }
  virtual void Logout() { LogNotYetInGame("FacebookManager.Logout"); }
  // The first name, or "" when it could not be had.
  virtual void GetUserName(std::function<void(const std::string&)> onComplete) {
    LogNotYetInGame("FacebookManager.GetUserName");
    if (onComplete) onComplete("");
  }
  // The profile picture, or null when it could not be had.
  virtual void GetUserPicture(std::function<void(Picture)> onComplete) {
    LogNotYetInGame("FacebookManager.GetUserPicture");
    if (onComplete) onComplete(nullptr);
  }

  static FacebookSession& Default() {
    static FacebookSession none;
    return none;
  }
};
