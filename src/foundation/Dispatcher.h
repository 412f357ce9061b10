#pragma once
// The main-thread queue: worker threads hand their continuations to it, and it
// runs them once per frame on the main thread, each as a short routine.
#include <deque>
#include <functional>
#include <mutex>

#include "platform/Engine.h"

class Dispatcher : public engine::Component {
 public:
  static bool Exists();
  // The registered dispatcher; raises an error when the scene has none.
  static Dispatcher& Instance();

  // Safe from any thread.
  void Enqueue(engine::Routine routine);
  void Enqueue(std::function<void()> action);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Pending actions, for tests and diagnostics.
  static size_t QueuedCount();

 private:
  struct Entry {
    std::function<void()> action;
    engine::Routine routine;
  };
  engine::Routine RunAction(std::function<void()> action);

  static std::deque<Entry> executionQueue;
  static std::mutex queueLock;
  static engine::Ref<Dispatcher> instance;
};
