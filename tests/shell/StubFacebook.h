/*
 * Answers the login, name and picture requests in memory, calling each callback before the method
 * returns, so that a test can check the outcome on its very next line.
 */
#pragma once
// A Facebook session for the menu tests: every login answers `answer`.
#include <functional>
#include <memory>
#include <string>

#include "online/account/FacebookSession.h"

class StubFacebook : public FacebookSession {
 public:
  bool answer = true;
  bool loggedIn = false;
  int pictures = 0;
  bool CanLogIn() override { return true; }
  bool IsLoggedIn() override { return loggedIn; }
  void Login(std::function<void(bool)> onLogin) override {
    // Set before the callback runs, so that code inside it already sees the new state.
    loggedIn = answer;
    onLogin(answer);
  }
  void Logout() override { loggedIn = false; }
  void GetUserName(std::function<void(const std::string&)> done) override { done("Tabby"); }
  void GetUserPicture(std::function<void(Picture)> done) override {
    ++pictures;
    auto p = std::make_shared<engine::PixelImage>();
    p->width = 2;
    p->height = 3;
    p->rgba.assign(2 * 3 * 4, 200);
    done(p);
  }
};
