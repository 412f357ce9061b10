#pragma once
// A call into a part of the game that may not be there yet (a screen, the map,
// analytics...). The part provides the call when it starts; until then a call is
// skipped with a debug line and gives the default result.
//   inline Seam<void(int)> SendScore{"LeaderBoardController.SendScore"};
//   SendScore(40);                          // skipped (logged) until provided
//   SendScore.Provide([](int s) { ... });   // by the leaderboard component
#include <functional>
#include <string>
#include <utility>

#include "platform/core/Log.h"

template <typename Signature>
class Seam;

template <typename R, typename... Args>
class Seam<R(Args...)> {
 public:
  explicit Seam(const char* name) : name_(name) {}

  void Provide(std::function<R(Args...)> call) { call_ = std::move(call); }
  void Withdraw() { call_ = nullptr; }
  bool provided() const { return bool(call_); }
  const char* name() const { return name_; }

  R operator()(Args... args) const {
    if (call_) return call_(std::forward<Args>(args)...);
    engine::Log::Debug(std::string(name_) + " skipped: not in the game yet");
    if constexpr (!std::is_void_v<R>) return R{};
  }

 private:
  const char* name_;
  std::function<R(Args...)> call_;
};
