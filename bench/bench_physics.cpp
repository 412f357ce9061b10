// The engine's yardstick: "throw at a turning food" for 20,000 frames at a
// physics step of 1/60 s, once on the engine and once straight on Box2D (the
// floor). Prints frames, cuts, µs per frame, heap allocations per frame after
// warm-up, and the ratio engine / floor (target: at most 1.5, and 0 allocations).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "AllocationCounter.h"
#include "yardstick/EngineScene.h"
#include "yardstick/FloorScene.h"

// Box2D allocates with malloc, not operator new: count malloc itself.
namespace {
std::atomic<uint64_t> g_mallocs{0};
}
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
}

namespace {

constexpr int64_t kFrames = 20000;
constexpr int64_t kWarmUp = 2000;  // pools filled, buffers grown

yardstick::Figures g_engine, g_floor;
double g_engineMakingPerFrame = 0;
uint64_t Mallocs() { return g_mallocs.load(std::memory_order_relaxed); }

template <typename FrameFn>
void Measure(yardstick::Figures& out, FrameFn&& frame) {
  for (int64_t i = 0; i < kWarmUp; ++i) frame();
  uint64_t before = g_mallocs.load();
  auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < kFrames; ++i) frame();
  auto end = std::chrono::steady_clock::now();
  out.microsecondsPerFrame = std::chrono::duration<double, std::micro>(end - start).count() / double(kFrames);
  out.allocationsPerFrame = double(g_mallocs.load() - before) / double(kFrames);
}

void Report(benchmark::State& state, const yardstick::Figures& f, int64_t cutsBefore) {
  state.SetIterationTime(f.microsecondsPerFrame * 1e-6);
  state.counters["frames"] = double(kFrames);
  state.counters["cuts"] = double(f.cuts - cutsBefore);
  state.counters["throws"] = double(f.throws);
  state.counters["us_per_frame"] = f.microsecondsPerFrame;
  state.counters["allocs_per_frame"] = f.allocationsPerFrame;
}

void BM_YardstickEngine(benchmark::State& state) {
  for (auto _ : state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::EngineOptions options;
    options.seed = 1;
    options.frameTime = double(yardstick::kStep);  // one physics step per frame
    engine::Engine engine(options);
    engine::Time::SetFixedDeltaTime(yardstick::kStep);
    auto* scene = engine::GameObject::Create("Scene")->AddComponent<yardstick::EngineScene>();
    scene->Build();
    scene->allocationCount = &Mallocs;
    int64_t cutsBefore = 0;
    uint64_t makingBefore = 0;
    Measure(g_engine, [&] {
      engine.Frame();
      if (++g_engine.frames == kWarmUp) {
        cutsBefore = scene->figures.cuts;
        makingBefore = scene->makingAllocations;
      }
    });
    g_engineMakingPerFrame = double(scene->makingAllocations - makingBefore) / double(kFrames);
    g_engine.cuts = scene->figures.cuts;
    g_engine.throws = scene->figures.throws;
    Report(state, g_engine, cutsBefore);
    g_engine.cuts -= cutsBefore;
  }
}
BENCHMARK(BM_YardstickEngine)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_YardstickFloor(benchmark::State& state) {
  for (auto _ : state) {
    yardstick::FloorScene scene;
    int64_t cutsBefore = 0;
    Measure(g_floor, [&] {
      scene.Frame();
      if (scene.figures.frames == kWarmUp) cutsBefore = scene.figures.cuts;
    });
    g_floor.cuts = scene.figures.cuts;
    g_floor.throws = scene.figures.throws;
    Report(state, g_floor, cutsBefore);
    g_floor.cuts -= cutsBefore;
  }
}
BENCHMARK(BM_YardstickFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_engine.microsecondsPerFrame > 0 && g_floor.microsecondsPerFrame > 0) {
    std::printf("yardstick engine: %lld frames, %lld cuts, %.2f us/frame, %.3f allocs/frame\n",
                (long long)kFrames, (long long)g_engine.cuts, g_engine.microsecondsPerFrame,
                g_engine.allocationsPerFrame);
    std::printf("  of which making weapon objects: %.3f allocs/frame; all else (physics, frame): %.3f\n",
                g_engineMakingPerFrame, g_engine.allocationsPerFrame - g_engineMakingPerFrame);
    std::printf("yardstick floor:  %lld frames, %lld cuts, %.2f us/frame, %.3f allocs/frame\n",
                (long long)kFrames, (long long)g_floor.cuts, g_floor.microsecondsPerFrame,
                g_floor.allocationsPerFrame);
    std::printf("yardstick ratio engine / floor: %.2f (target <= 1.5)\n",
                g_engine.microsecondsPerFrame / g_floor.microsecondsPerFrame);
  }
  return 0;
}
