// Off-screen frames at 1080 × 1920: 300 sprites (half turned) with 60 texts, and a
// typical game frame of 80 sprites and 30 texts; SVG rasterisation, and the texture
// cache's hit rate when one picture is drawn 300 times at animated scales.
#include <benchmark/benchmark.h>

#include <cmath>

#include "AllocationCounter.h"
#include "FrameMeasure.h"
#include "platform/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteCache.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Svg.h"
#include "platform/render/WorldText.h"
#include "platform/ui/UI.h"

using namespace engine;

namespace {

const char* kPictures[] = {"art/demo/pizza_slice.svg", "art/demo/knife.svg", "art/demo/coin.svg",
                           "art/demo/bomb.svg", "art/demo/heart.svg"};

class Turner : public Component {
 public:
  float speed = 40;
  void Update() override { transform().Rotate({0, 0, speed * Time::deltaTime()}); }
};

void BuildScene(int sprites, int texts) {
  for (int i = 0; i < sprites; ++i) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform().SetPosition({Random::Range(-5.0f, 5.0f), Random::Range(-9.0f, 9.0f), 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(kPictures[i % 5]);
    sr->sortingOrder = i % 7;
    if (i % 2 == 0) {
      go->transform().SetEulerAngles({0, 0, Random::Range(0.0f, 360.0f)});
      go->AddComponent<Turner>();
    }
  }
  ui::Canvas* canvas = ui::CreateCanvas("Canvas");
  for (int i = 0; i < texts; ++i) {
    float x = -400.0f + float(i % 3) * 400.0f, y = 900.0f - float(i / 3) * 90.0f;
    if (i % 2 == 0) {
      ui::CreateText(canvas->transform(), "Text", Format("Score {0}", i * 10), 44, Color::Hex(0x2B2118), {x, y},
                     {380, 80});
    } else {
      GameObject* go = GameObject::Create("World text");
      go->transform().SetPosition({x / 100.0f, y / 100.0f, 0});
      auto* t = go->AddComponent<WorldText>();
      t->text = Format("+{0}", i);
      t->outlineWidth = 3;
    }
  }
}

void RunFrames(benchmark::State& state, int sprites, int texts) {
  Log::SetConsoleLevel(LogLevel::Warning);
  EngineOptions options;
  options.seed = 1;
  Engine engine(options);
  BuildScene(sprites, texts);
  engine.RunFrames(30);  // warm up: textures made, lists grown
  bench::MeasureFrames(state, engine);
  state.counters["drawables"] = double(RenderSystem::Current().stats().drawables);
}

void BM_Frame300Sprites60Texts(benchmark::State& state) { RunFrames(state, 300, 60); }
BENCHMARK(BM_Frame300Sprites60Texts)->Unit(benchmark::kMillisecond);

void BM_TypicalFrame80Sprites30Texts(benchmark::State& state) { RunFrames(state, 80, 30); }
BENCHMARK(BM_TypicalFrame80Sprites30Texts)->Unit(benchmark::kMillisecond);

void BM_RasteriseSvg(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  Engine engine;
  SvgDocument doc;
  std::string error;
  doc.Load(Application::assetsPath() + "/art/demo/pizza_slice.svg", &error);
  int side = int(state.range(0));
  PixelImage img;
  for (auto _ : state) {
    doc.Rasterise(side, side, img);
    benchmark::DoNotOptimize(img.rgba.data());
  }
}
BENCHMARK(BM_RasteriseSvg)->Arg(128)->Arg(260)->Arg(520)->Unit(benchmark::kMicrosecond);

// One picture, 300 sprites pulsing between 0.6 and 1.4 times its size.
void BM_AnimatedScalesCache(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  Engine engine;
  std::vector<SpriteRenderer*> sprites;
  for (int i = 0; i < 300; ++i) {
    GameObject* go = GameObject::Create("Coin");
    go->transform().SetPosition({float(i % 15) * 0.7f - 5, float(i / 15) * 0.9f - 9, 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite("art/demo/coin.svg");
    sprites.push_back(sr);
  }
  SpriteCache& cache = RenderSystem::Current().sprites();
  cache.ResetStats();
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    for (size_t i = 0; i < sprites.size(); ++i) {
      float s = 1.0f + 0.4f * std::sin(t * 3.0f + float(i) * 0.37f);
      sprites[i]->transform().SetLocalScale({s, s, 1});
    }
    engine.Frame();
  }
  const auto& st = cache.stats();
  state.counters["hit_rate"] = st.lookups ? double(st.hits) / double(st.lookups) : 0.0;
  state.counters["rasterisations"] = double(st.rasterisations);
  state.counters["raster_ms_total"] = st.rasteriseSeconds * 1000.0;
}
BENCHMARK(BM_AnimatedScalesCache)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
