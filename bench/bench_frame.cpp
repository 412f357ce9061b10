// One frame of 1,000 active objects with an Update and 200 running routines.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameMeasure.h"
#include "platform/Engine.h"

using namespace engine;

namespace {

class Spinner : public Component {
 public:
  void Update() override {
    // Scaling by the frame time makes this 90 degrees a second at any frame rate. Each of the
    // 1,000 transforms is changed in every frame.
    angle += 90.0f * Time::deltaTime();
    transform().SetLocalEulerAngles({0, 0, angle});
  }
  float angle = 0;
};

class Blinker : public Component {
 public:
  void Start() override { StartRoutine(Blink()); }
  // Never returns, so the routine started in Start is still running when the benchmark reads the
  // count. One round takes about 0.35 s plus a frame. Awaiting Wait starts a nested routine each
  // time round, which exercises the making and ending of routines as well as their resuming.
  Routine Blink() {
    for (;;) {
      co_await WaitForSeconds(0.25f);
      ++blinks;
      co_await NextFrame();
      co_await Wait(0.1f);
    }
  }
  Routine Wait(float s) { co_await WaitForSeconds(s); }
  int blinks = 0;
};

void BM_Frame(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  EngineOptions options;
  options.seed = 1;
  Engine engine(options);
  GameObject* root = GameObject::Create("Root");
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = GameObject::Create("Object", &root->transform());
    o->AddComponent<Spinner>();
    if (i < 200) o->AddComponent<Blinker>();
  }
  engine.RunFrames(120);  // warm up: pools filled, lists grown
  bench::MeasureFrames(state, engine);
  state.counters["routines"] = double(engine.Routines().RunningCount());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
