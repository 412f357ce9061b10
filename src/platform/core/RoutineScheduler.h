#pragma once
// Runs the routines of one engine: starts them, resumes them when their wait is
// over, stops them with their host. Internal to the engine; game code uses
// Component::StartRoutine and the Wait* types.
#include <memory>
#include <vector>

#include "platform/core/Routine.h"

namespace engine {

class Component;

struct RoutineTask {
  Routine root;
  Routine::Handle leaf;  // the frame that is suspended (or running)
  Component* host = nullptr;
  uint32_t index = 0;
  uint32_t generation = 0;
  detail::WaitKind wait = detail::WaitKind::None;
  double until = 0;
  int64_t suspendedAt = 0;  // frame of the suspension
  detail::Predicate predicate = nullptr;
  const void* context = nullptr;
  RoutineHandle other;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
  bool listed = false;  // in the active list
};

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();

  RoutineHandle Start(Component* host, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(Component* host);
  bool IsRunning(RoutineHandle handle) const;

  // Resumes routines whose wait is over: normal waits after Update, end-of-frame waits after drawing.
  void ResumeDue(bool endOfFrame);
  void StopEverything();

  size_t RunningCount() const;
  static RoutineTask* TaskOf(RoutineHandle handle);

 private:
  RoutineTask* Acquire();
  void Step(RoutineTask* task);
  void Finish(RoutineTask* task);
  bool Ready(const RoutineTask& task, bool endOfFrame) const;
  void Compact();

  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::vector<RoutineTask*> active_;
  std::vector<uint32_t> free_;
};

}  // namespace engine
