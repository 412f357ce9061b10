#pragma once
// A service that a lower part of the game calls and a part above it (or built
// later) provides at start-up: the level asks the screen registry for its input
// blocker, the game manager posts to the leaderboards. The provider is a
// component; its service ends when it is destroyed.
//   Provided<LeaderBoards>::Provide(*this, this);   // in the provider's Awake
//   Provided<LeaderBoards>::Get().SendScore(40);     // the logging default until then
// `Find()` gives nullptr instead of a default, for services that have none.
#include "platform/Engine.h"

template <typename Interface>
class Provided {
 public:
  static Interface* Find() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    Slot& s = engine::Engine::Current().instances().Own<Slot>([] { return std::make_unique<Slot>(); });
    if (s.provider && (!s.owned || s.owner)) return s.provider;
    return nullptr;
  }
  // The provider, or the interface's logging default (Interface::Default()).
  static Interface& Get() {
    if (Interface* p = Find()) return *p;
    return Interface::Default();
  }
  static void Provide(Interface& provider, const engine::Component* owner = nullptr) {
    Slot& s = engine::Engine::Current().instances().Own<Slot>([] { return std::make_unique<Slot>(); });
    s.provider = &provider;
    s.owner = const_cast<engine::Component*>(owner);
    s.owned = owner != nullptr;
  }
  // Ends `provider`'s service (a later provider stays).
  static void Withdraw(const Interface& provider) {
    if (!engine::Engine::HasCurrent()) return;
    Slot& s = engine::Engine::Current().instances().Own<Slot>([] { return std::make_unique<Slot>(); });
    if (s.provider == &provider) s = Slot{};
  }

 private:
  struct Slot {
    Interface* provider = nullptr;
    engine::Ref<engine::Component> owner;
    bool owned = false;
  };
};
