// Copies of a prefab made and destroyed every frame: after warm-up the memory of
// destroyed copies is reused, so a frame should not touch the heap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "AllocationCounter.h"
#include "FrameMeasure.h"
#include "platform/Engine.h"
#include "platform/core/Pool.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Prefab.h"
#include "platform/data/Resources.h"

using namespace engine;

namespace {

class Spark : public Component {
 public:
  void Update() override { transform().Translate({0, speed * Time::deltaTime(), 0}); }
  float speed = 0;
  Ref<GameObject> tip;
  // These names are the keys under "fields" in kPrefab; a renamed key has to change in both
  // places.
  static void Describe(Fields<Spark>& f) { f.Field("speed", &Spark::speed).Field("tip", &Spark::tip); }
};

// Four objects with two Sparks. The root's "tip" refers to a descendant by its path below the
// root. The inner Spark gives no fields, so its speed stays 0.
const char* kPrefab = R"({
  "name": "Knife", "tag": "Weapon", "layer": 8,
  "components": [{"type": "Spark", "fields": {"speed": 2.5, "tip": {"ref": "Blade/Tip"}}}],
  "children": [
    {"name": "Blade", "position": [0, 0.5], "children": [{"name": "Tip", "components": [{"type": "Spark"}]}]},
    {"name": "Handle", "position": [0, -0.5]}
  ]
})";

class Thrower : public Component {
 public:
  // Each copy is destroyed in the same Update that makes it. With 20 copies a frame, that is 80
  // objects and 40 Sparks made per frame.
  void Update() override {
    for (int i = 0; i < 20; ++i) {
      GameObject* o = prefab->Instantiate(nullptr, Vector3(float(i), 0, 0), Quaternion(1, 0, 0, 0));
      Destroy(o);
    }
  }
  std::shared_ptr<const Prefab> prefab;
};

void BM_InstantiateAndDestroy(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  // The process id keeps runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("tbm-bench-assets-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "prefabs");
  // The temporary stream closes at the end of this statement, so the file is fully written before
  // Resources::Load reads it.
  std::ofstream(dir / "prefabs" / "Knife.json") << kPrefab;
  // Registered ahead of the load, because the prefab refers to its component type by this name.
  ComponentRegistry::Register<Spark>("Spark");
  EngineOptions options;
  options.seed = 1;
  options.assetsDir = dir.string();
  Engine engine(options);
  auto prefab = Resources::Load<Prefab>("prefabs/Knife");
  if (!prefab) {
    state.SkipWithError("the prefab did not load");
    return;
  }
  GameObject::Create("Thrower")->AddComponent<Thrower>()->prefab = prefab;
  engine.RunFrames(120);  // warm up
  bench::MeasureFrames(state, engine);
  state.counters["copies_per_frame"] = 20;
  // Removed only after measuring. The library may call this function several times while settling
  // the iteration count, and each call writes the folder anew.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
