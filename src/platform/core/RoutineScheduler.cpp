/*
 * Runs coroutines cooperatively: each started routine gets a reusable RoutineTask that holds its
 * root frame, its innermost frame (the leaf) and what it is waiting for. Start resumes the routine
 * at once; an awaiter then records its wait through SetWait, and ResumeDue later tests that wait
 * and resumes the leaf. Nested routines share the caller's task and pass control directly between
 * frames. Ended tasks stay in the active list, marked finished, until Compact recycles them, so
 * ending one doesn't remove entries from a list that is being walked.
 */
#include "platform/core/RoutineScheduler.h"

#include "platform/core/Component.h"
#include "platform/core/Countdown.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = kWaitTimeEpsilon;

std::string HostLabel(const Component* host) {
  if (!host) return "?";
  return Format("{0} on '{1}'", host->TypeName(), host->name());
}
}  // namespace

// --- coroutine glue --------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // A nested routine hands control straight back to the frame that awaited it; a top-level one
  // marks its task finished, and Step then destroys the frame.
  if (p.parent) return p.parent;
  if (p.task) p.task->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
  // An awaited routine keeps its error for the parent, where await_resume rethrows it at the
  // co_await.
  if (parent) {
    error = std::current_exception();
    return;
  }
  // A top-level routine: log and let it end.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(Format("Routine of {0} failed: {1}", HostLabel(task ? task->host : nullptr), e.what()));
  } catch (...) {
    Log::Error(Format("Routine of {0} failed with an unknown error", HostLabel(task ? task->host : nullptr)));
  }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = h_.promise();
  // The child joins the caller's task as its leaf, so a wait set inside it holds up the whole
  // chain. Returning its handle starts it without going back through the scheduler.
  child.parent = parent;
  child.task = parent.promise().task;
  if (child.task) child.task->leaf = h_;
  return h_;
}

void Routine::await_resume() {
  if (h_) {
    promise_type& child = h_.promise();
    // The parent is the innermost frame again; this is restored before a rethrow can leave the
    // function.
    if (child.task) child.task->leaf = child.parent;
    if (child.error) std::rethrow_exception(std::exchange(child.error, {}));
  }
}

bool RoutineHandle::IsRunning() const {
  RoutineTask* t = RoutineScheduler::TaskOf(*this);
  return t && !t->finished;
}

void RoutineHandle::await_suspend(Routine::Handle h) const noexcept {
  detail::SetWait(h, detail::WaitKind::Other, 0, nullptr, nullptr, *this);
}

void detail::SetWait(Routine::Handle h, WaitKind kind, double seconds, Predicate pred, const void* context,
                     RoutineHandle other) noexcept {
  RoutineTask* task = h.promise().task;
  if (!task) return;
  task->leaf = h;
  task->wait = kind;
  task->predicate = pred;
  task->context = context;
  task->other = other;
  task->suspendedAt = Time::frameCount();
  if (kind == WaitKind::Seconds) task->until = Time::timeAsDouble() + seconds;
  if (kind == WaitKind::Realtime) task->until = Time::realtimeAsDouble() + seconds;
}

// --- scheduler -------------------------------------------------------------

namespace {
// Handles resolve through the scheduler of the current engine.
RoutineScheduler* CurrentScheduler() {
  return Engine::HasCurrent() ? &Engine::Current().Routines() : nullptr;
}
}  // namespace

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineTask* RoutineScheduler::TaskOf(RoutineHandle handle) {
  RoutineScheduler* s = CurrentScheduler();
  if (!s || !handle || handle.index >= s->tasks_.size()) return nullptr;
  RoutineTask* t = s->tasks_[handle.index].get();
  // A reused slot has a new generation, so a handle to an earlier routine stops resolving here.
  return t->generation == handle.generation ? t : nullptr;
}

RoutineTask* RoutineScheduler::Acquire() {
  RoutineTask* t;
  if (!free_.empty()) {
    t = tasks_[free_.back()].get();
    free_.pop_back();
  } else {
    tasks_.push_back(std::make_unique<RoutineTask>());
    t = tasks_.back().get();
    t->index = static_cast<uint32_t>(tasks_.size() - 1);
  }
  ++t->generation;
  // Generation 0 means an unset handle, so the counter skips it on wrap-around.
  if (t->generation == 0) ++t->generation;
  t->wait = detail::WaitKind::None;
  t->running = t->stopRequested = t->finished = false;
  t->predicate = nullptr;
  t->context = nullptr;
  t->other = {};
  return t;
}

RoutineHandle RoutineScheduler::Start(Component* host, Routine routine) {
  if (!routine) return {};
  RoutineTask* t = Acquire();
  t->root = std::move(routine);
  t->leaf = t->root.handle();
  // SetWait and the final awaiter find the task through the promise, so it must be set before the
  // first resume.
  t->root.handle().promise().task = t;
  t->host = host;
  if (host) ++host->routineCount_;
  t->listed = true;
  active_.push_back(t);
  RoutineHandle handle{t->index, t->generation};
  Step(t);
  return handle;
}

void RoutineScheduler::Step(RoutineTask* t) {
  t->running = true;
  t->wait = detail::WaitKind::None;
  t->leaf.resume();
  t->running = false;
  if (t->finished || t->stopRequested) Finish(t);
}

void RoutineScheduler::Finish(RoutineTask* t) {
  if (t->host) {
    --t->host->routineCount_;
    t->host = nullptr;
  }
  // Marked before the frames are destroyed, so a Stop on this handle from a destructor inside them
  // returns at once.
  t->finished = true;
  t->leaf = {};
  // Destroying the root destroys the nested frames it owns.
  Routine dead = std::move(t->root);
  dead.Reset();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  RoutineTask* t = TaskOf(handle);
  if (!t || t->finished) return;
  // A frame can't be destroyed while it is executing, so Step finishes the task once control
  // returns to it.
  if (t->running) {
    t->stopRequested = true;  // it ends at its next wait
  } else {
    Finish(t);
  }
}

void RoutineScheduler::StopAll(Component* host) {
  if (!host || host->routineCount_ == 0) return;
  for (RoutineTask* t : active_) {
    if (t->host != host || t->finished) continue;
    if (t->running) {
      t->stopRequested = true;
    } else {
      Finish(t);
    }
  }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  RoutineTask* t = TaskOf(handle);
  return t && !t->finished;
}

bool RoutineScheduler::Ready(const RoutineTask& t, bool endOfFrame) const {
  using detail::WaitKind;
  // This pass skips the frame check below, so an end-of-frame wait can end in the frame that set
  // it.
  if (endOfFrame) return t.wait == WaitKind::EndOfFrame;
  int64_t frame = Time::frameCount();
  // Even a wait of 0 seconds set in frame 10 is resumed in frame 11 at the earliest.
  if (frame <= t.suspendedAt) return false;
  switch (t.wait) {
    case WaitKind::Seconds: return Time::timeAsDouble() + kTimeEpsilon >= t.until;
    case WaitKind::Realtime: return Time::realtimeAsDouble() + kTimeEpsilon >= t.until;
    case WaitKind::NextFrame: return true;
    // The context points at the condition inside the suspended frame, which lives as long as the
    // wait does.
    case WaitKind::Until: return t.predicate(t.context);
    case WaitKind::Other: return !t.other.IsRunning();
    case WaitKind::None:
    case WaitKind::EndOfFrame: return false;
  }
  return false;
}

void RoutineScheduler::ResumeDue(bool endOfFrame) {
  size_t count = active_.size();  // routines started now wait for the next pass
  // Indexed because Step can append to active_ and reallocate it.
  for (size_t i = 0; i < count; ++i) {
    RoutineTask* t = active_[i];
    if (t->finished || t->running) continue;
    bool ready = false;
    try {
      ready = Ready(*t, endOfFrame);
    } catch (const std::exception& e) {
      Log::Error(Format("Wait condition of {0} failed: {1}", HostLabel(t->host), e.what()));
      Finish(t);
      continue;
    }
    if (ready) Step(t);
  }
  Compact();
}

// Keeps the remaining tasks in their order. Slots return to free_ only here, so a finished task
// keeps its generation, and its handle still resolves, until a later Start reuses the slot.
void RoutineScheduler::Compact() {
  size_t w = 0;
  for (RoutineTask* t : active_) {
    if (t->finished) {
      t->listed = false;
      free_.push_back(t->index);
    } else {
      active_[w++] = t;
    }
  }
  active_.resize(w);
}

void RoutineScheduler::StopEverything() {
  for (RoutineTask* t : active_) {
    if (!t->finished) Finish(t);
  }
  Compact();
}

size_t RoutineScheduler::RunningCount() const {
  size_t n = 0;
  for (RoutineTask* t : active_) n += t->finished ? 0 : 1;
  return n;
}

}  // namespace engine
