#include "foundation/Dispatcher.h"

#include <stdexcept>

std::deque<Dispatcher::Entry> Dispatcher::executionQueue;
std::mutex Dispatcher::queueLock;

bool Dispatcher::Exists() { return Find() != nullptr; }

Dispatcher& Dispatcher::Instance() {
  if (Dispatcher* d = Find()) return *d;
  throw std::runtime_error(
      "The Dispatcher object is missing from the scene. Add an object with a Dispatcher to the first scene.");
}

void Dispatcher::Enqueue(engine::Routine routine) {
  std::lock_guard lock(queueLock);
  executionQueue.push_back({nullptr, std::move(routine)});
}

void Dispatcher::Enqueue(std::function<void()> action) { Post(std::move(action)); }

void Dispatcher::Post(std::function<void()> action) {
  std::lock_guard lock(queueLock);
  executionQueue.push_back({std::move(action), {}});
}

size_t Dispatcher::QueuedCount() {
  std::lock_guard lock(queueLock);
  return executionQueue.size();
}

void Dispatcher::Awake() {
  // Completions keep arriving while the game sits in the background.
  engine::Engine::Current().AddPausedService(*this, &Dispatcher::Drain);
}

void Dispatcher::Update() { Drain(); }

void Dispatcher::Drain() {
  if (Find() != this) return;  // an ignored second dispatcher leaves the queue alone
  // Each action is taken under the lock and run outside it, so an action may
  // queue another and workers can add to a running drain.
  for (;;) {
    Entry next;
    {
      std::lock_guard lock(queueLock);
      if (executionQueue.empty()) break;
      next = std::move(executionQueue.front());
      executionQueue.pop_front();
    }
    if (next.routine) {
      StartRoutine(std::move(next.routine));
    } else if (next.action) {
      StartRoutine(RunAction(std::move(next.action)));
    }
  }
}

engine::Routine Dispatcher::RunAction(std::function<void()> action) {
  action();
  co_await engine::NextFrame();
}
