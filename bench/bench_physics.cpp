// The engine's yardstick: "throw at a turning food" for 20,000 frames at a
// physics step of 1/60 s, once on the engine and once straight on Box2D (the
// floor). Prints frames, cuts, µs per frame, heap allocations per frame after
// warm-up, and the ratio engine / floor (target: at most 1.5, and 0 allocations).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "yardstick/EngineScene.h"
#include "yardstick/FloorScene.h"

// Box2D allocates with malloc, not operator new: count malloc itself.
namespace {
// Atomic because allocations can come from any thread. Relaxed order is enough, since only the
// total matters and no other data is published through it.
std::atomic<uint64_t> g_mallocs{0};
}
extern "C" {
// The C library's own entry points. The replacements below forward to them, so blocks still come
// from the usual heap and the ordinary free can release them.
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
// Counts as one allocation even when the block grows in place.
void* realloc(void* p, size_t n) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
}

namespace {

constexpr int64_t kFrames = 20000;
constexpr int64_t kWarmUp = 6000;  // pools filled, buffers grown
// Must divide kFrames: 20,000 / 500 gives 40 turns each. With 600 the loop would run 20,400 frames
// while the averages still divided by 20,000.
constexpr int64_t kChunk = 500;    // the two runs take turns, so load on the machine hits both alike

uint64_t Mallocs() { return g_mallocs.load(std::memory_order_relaxed); }

// Time and allocations add up over the chunks, while cutsBefore holds the scene's running total at
// the end of warm-up. The results are globals because main prints them after the benchmark has
// returned.
struct Run {
  yardstick::Figures figures;
  double seconds = 0;
  uint64_t allocations = 0;
  uint64_t makingAllocations = 0;
  int64_t cutsBefore = 0;
};
Run g_engine, g_floor;

// Adds to the run instead of setting it, so the warm-up, which calls the frames directly, leaves
// no trace in the figures.
template <typename FrameFn>
void Chunk(Run& run, int64_t frames, FrameFn&& frame) {
  uint64_t before = Mallocs();
  auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < frames; ++i) frame();
  run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.allocations += Mallocs() - before;
}

void BM_Yardstick(benchmark::State& state) {
  for (auto _ : state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::EngineOptions options;
    options.seed = 1;
    options.frameTime = double(yardstick::kStep);  // one physics step per frame
    engine::Engine engine(options);
    engine::Time::SetFixedDeltaTime(yardstick::kStep);
    auto* scene = engine::GameObject::Create("Scene")->AddComponent<yardstick::EngineScene>();
    scene->Build();
    // Lets the scene read the same counter, so it can tell which allocations came from making
    // weapon objects.
    scene->allocationCount = &Mallocs;
    yardstick::FloorScene floor;

    auto engineFrame = [&] { engine.Frame(); };
    auto floorFrame = [&] { floor.Frame(); };
    for (int64_t i = 0; i < kWarmUp; ++i) {
      engineFrame();
      floorFrame();
    }
    // Cleared before cutsBefore is stored, as clearing afterwards would wipe it.
    g_engine = {};
    g_floor = {};
    g_engine.cutsBefore = scene->figures.cuts;
    g_floor.cutsBefore = floor.figures.cuts;
    uint64_t makingBefore = scene->makingAllocations;
    for (int64_t done = 0; done < kFrames; done += kChunk) {
      Chunk(g_engine, kChunk, engineFrame);
      Chunk(g_floor, kChunk, floorFrame);
    }
    g_engine.makingAllocations = scene->makingAllocations - makingBefore;
    g_engine.figures.cuts = scene->figures.cuts - g_engine.cutsBefore;
    g_floor.figures.cuts = floor.figures.cuts - g_floor.cutsBefore;
    for (Run* r : {&g_engine, &g_floor}) {
      r->figures.frames = kFrames;
      // For example, 0.4 s over 20,000 frames is 20 µs per frame.
      r->figures.microsecondsPerFrame = r->seconds * 1e6 / double(kFrames);
      r->figures.allocationsPerFrame = double(r->allocations) / double(kFrames);
    }
    // The single iteration covers all the frames, so the time reported is that of one engine
    // frame; the floor's time appears only in the counters.
    state.SetIterationTime(g_engine.seconds / double(kFrames));
    state.counters["engine_us"] = g_engine.figures.microsecondsPerFrame;
    state.counters["floor_us"] = g_floor.figures.microsecondsPerFrame;
    state.counters["ratio"] = g_engine.seconds / g_floor.seconds;
    state.counters["engine_allocs"] = double(g_engine.allocations);
    state.counters["cuts"] = double(g_engine.figures.cuts);
  }
}
BENCHMARK(BM_Yardstick)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Print(const char* label, const Run& r) {
  std::printf("yardstick %s %lld frames, %lld cuts, %.2f us/frame, %llu heap allocations after warm-up (%.4f per frame)\n",
              label, (long long)r.figures.frames, (long long)r.figures.cuts, r.figures.microsecondsPerFrame,
              (unsigned long long)r.allocations, r.figures.allocationsPerFrame);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both times stay 0 when a filter leaves the benchmark out; nothing is printed then, and the
  // ratio never divides by zero.
  if (g_engine.seconds > 0 && g_floor.seconds > 0) {
    Print("engine:", g_engine);
    std::printf("  of which making weapon objects: %llu\n", (unsigned long long)g_engine.makingAllocations);
    Print("floor: ", g_floor);
    std::printf("yardstick ratio engine / floor: %.2f (target <= 1.5)\n", g_engine.seconds / g_floor.seconds);
  }
  return 0;
}
