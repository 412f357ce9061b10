#pragma once
// The measuring loop the frame benchmarks share: one engine frame per iteration,
// and the heap allocations per frame after warm-up as "allocs_per_frame"
// (counted by the replaced operator new, plus blocks the engine pool took from the heap).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/Pool.h"

namespace bench {

// `beforeFrame(frameIndex)` runs ahead of each frame (inputs, throws, replays).
template <typename F>
void MeasureFrames(benchmark::State& state, engine::Engine& engine, F beforeFrame) {
  uint64_t before = AllocationCount() + engine::Pool::HeapBlocks();
  int64_t frames = 0;
  for (auto _ : state) {
    beforeFrame(frames);
    engine.Frame();
    ++frames;
  }
  uint64_t allocations = AllocationCount() + engine::Pool::HeapBlocks() - before;
  state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
}

inline void MeasureFrames(benchmark::State& state, engine::Engine& engine) {
  MeasureFrames(state, engine, [](int64_t) {});
}

}  // namespace bench
