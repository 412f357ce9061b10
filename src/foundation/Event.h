#pragma once
// A list of subscribers that a lower part of the game raises and a higher part
// joins at start-up (a screen subscribes to the level's "continue offered"):
//   Event<bool> showBossEnd{"GameOverChallangeScreen.ShowBoss"};
//   showBossEnd.Subscribe([this](bool won) { ShowBoss(won); }, this);
//   showBossEnd.Raise(true);
// Raised with nobody subscribed it logs "<name> skipped: not in the game yet".
// Every raise is counted, so a test sees what the level asked for.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Engine.h"

template <typename... Args>
class Event {
 public:
  using Call = std::function<void(Args...)>;
  explicit Event(const char* name) : name_(name) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // With an `owner`, the subscription ends when the owner is destroyed. Returns a token.
  int Subscribe(Call call, const engine::Component* owner = nullptr) {
    subscribers_.push_back(std::make_unique<Subscriber>(
        Subscriber{++lastToken_, std::move(call), const_cast<engine::Component*>(owner), owner != nullptr, false}));
    return lastToken_;
  }
  void Unsubscribe(int token) {
    for (auto& s : subscribers_) {
      if (s->token == token) s->removed = true;
    }
    Compact();
  }

  // Subscribers joining during a raise hear the next one.
  void Raise(Args... args) {
    ++raised_;
    size_t count = subscribers_.size();
    bool heard = false;
    ++raising_;
    for (size_t i = 0; i < count; ++i) {
      Subscriber& s = *subscribers_[i];  // stays put while others join
      if (!s.Live()) continue;
      heard = true;
      s.call(args...);
    }
    --raising_;
    Compact();
    if (!heard) engine::Log::Debug(std::string(name_) + " skipped: not in the game yet");
  }

  const char* name() const { return name_; }
  // How many times it was raised, heard or not.
  int raised() const { return raised_; }
  bool HasSubscribers() const {
    for (auto& s : subscribers_) {
      if (s->Live()) return true;
    }
    return false;
  }

 private:
  struct Subscriber {
    int token;
    Call call;
    engine::Ref<engine::Component> owner;
    bool owned;
    bool removed;
    bool Live() const { return !removed && call && (!owned || owner); }
  };
  // Leavers go once no raise is running (a subscriber may leave from inside its call).
  void Compact() {
    if (raising_ > 0) return;
    std::erase_if(subscribers_, [](const std::unique_ptr<Subscriber>& s) { return !s->Live(); });
  }

  const char* name_;
  std::vector<std::unique_ptr<Subscriber>> subscribers_;
  int lastToken_ = 0;
  int raised_ = 0;
  int raising_ = 0;
};
