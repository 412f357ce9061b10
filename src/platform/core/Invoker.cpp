/*
 * Runs delayed calls from a flat list: Add appends, Cancel only marks, and RunDue fires what is
 * due, then erases the marked entries. The host's slot and generation are stored so that its death
 * is noticed without following the pointer.
 */
#include "platform/core/Invoker.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace engine {

void Invoker::Add(Component* host, std::string_view name, double at, double repeat, std::function<void()> call) {
  calls_.push_back({host, host->Slot(), host->Generation(), std::string(name), at, repeat, std::move(call), false});
}

void Invoker::Cancel(const Component* host, std::string_view name) {
  for (Call& c : calls_) {
    if (c.host == host && (name.empty() || c.name == name)) c.cancelled = true;
  }
}

bool Invoker::IsInvoking(const Component* host, std::string_view name) const {
  for (const Call& c : calls_) {
    if (!c.cancelled && c.host == host && (name.empty() || c.name == name) &&
        Object::IsAlive(c.slot, c.generation))
      return true;
  }
  return false;
}

void Invoker::RunDue() {
  // The margin absorbs rounding: a call due at 2.0 runs when the clock reads 1.9999995.
  double now = Time::timeAsDouble() + 1e-6;
  size_t count = calls_.size();  // calls added now wait for the next frame
  for (size_t i = 0; i < count; ++i) {
    if (calls_[i].cancelled || calls_[i].at > now) continue;
    if (!Object::IsAlive(calls_[i].slot, calls_[i].generation)) {
      calls_[i].cancelled = true;
      continue;
    }
    Component* host = calls_[i].host;
    std::function<void()> fn = calls_[i].call;  // the vector may grow during the call
    if (calls_[i].repeat > 0) {
      // Stepping from the due time avoids drift; with at 1.0, repeat 0.5 and now 2.2, it runs once
      // and is next due at 1.5.
      calls_[i].at += calls_[i].repeat;
    } else {
      calls_[i].cancelled = true;
    }
    std::string name = calls_[i].name;
    Engine::Guard(host, name.c_str(), fn);
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

void Invoker::Clear() { calls_.clear(); }

}  // namespace engine
