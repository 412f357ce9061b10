#pragma once
// Routines: C++20 coroutines started on a component with StartRoutine.
//
//   Routine Cat::Blink() {
//     co_await WaitForSeconds(1.5f);
//     ...
//     co_await OtherStep();          // a nested routine, runs to its end first
//   }
//
// Write routines as member functions; avoid coroutine lambdas with captures.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/Pool.h"

namespace engine {

struct RoutineTask;

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<promise_type> parent;
    std::exception_ptr error;

    Routine get_return_object() noexcept {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    static void* operator new(std::size_t size) { return Pool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { Pool::Free(p, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  explicit operator bool() const { return bool(h_); }
  Handle handle() const { return h_; }
  void Reset() {
    if (h_) std::exchange(h_, {}).destroy();
  }

  // Awaiting a routine runs it inside the caller's routine until it ends.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume();

 private:
  Handle h_;
};

// Identifies one started routine; stays valid (and reports not running) after it ends.
struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool IsRunning() const;
  // Awaiting a handle waits until that routine has ended.
  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

namespace detail {
enum class WaitKind : uint8_t { None, Seconds, Realtime, NextFrame, EndOfFrame, Until, Other };
using Predicate = bool (*)(const void*);
void SetWait(Routine::Handle h, WaitKind kind, double seconds, Predicate pred = nullptr,
             const void* context = nullptr, RoutineHandle other = {}) noexcept;
}  // namespace detail

// Resumes in the first frame whose scaled time is at least now + seconds (never this frame).
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    detail::SetWait(h, detail::WaitKind::Seconds, seconds);
  }
  void await_resume() const noexcept {}
};

// As WaitForSeconds, in real time: not frozen by a time scale of 0.
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    detail::SetWait(h, detail::WaitKind::Realtime, seconds);
  }
  void await_resume() const noexcept {}
};

// Resumes in the next frame, after Update.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { detail::SetWait(h, detail::WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

// Resumes after this frame has been drawn.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { detail::SetWait(h, detail::WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

// Resumes in the first later frame in which the condition holds (checked after Update).
template <typename F>
struct WaitUntil {
  F condition;
  explicit WaitUntil(F f) : condition(std::move(f)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    detail::SetWait(
        h, detail::WaitKind::Until, 0,
        [](const void* ctx) -> bool { return static_cast<bool>((*static_cast<const F*>(ctx))()); },
        &condition);
  }
  void await_resume() const noexcept {}
};
template <typename F>
WaitUntil(F) -> WaitUntil<F>;

}  // namespace engine
