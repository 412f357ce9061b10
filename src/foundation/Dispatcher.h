#pragma once
// The main-thread queue: worker threads hand their continuations to it, and it
// runs them once per frame on the main thread, each as a short routine, and a
// few times a second while the application is paused.
#include <deque>
#include <functional>
#include <mutex>

#include "foundation/SingleInstance.h"

// The first dispatcher made is the one; later ones are ignored.
class Dispatcher : public SingleInstance<Dispatcher, Second::IsIgnored, Survives::Yes> {
 public:
  static bool Exists();
  // The registered dispatcher; raises an error when the scene has none.
  static Dispatcher& Instance();

  // Safe from any thread.
  void Enqueue(engine::Routine routine);
  void Enqueue(std::function<void()> action);
  // As Enqueue, for a worker that may outlive the dispatcher object.
  static void Post(std::function<void()> action);

  void Awake() override;
  void Update() override;
  // Starts every queued action.
  void Drain();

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
};
