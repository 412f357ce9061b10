// Off-screen frames at 1080 × 1920: 300 sprites (half turned) with 60 texts, and a
// typical game frame of 80 sprites and 30 texts, each drawn whole and set beside pixman
// compositing the same calls; a frame of a level in play drawn whole and drawn only where
// it changed; SVG rasterisation, and the texture cache's hit rate when one picture is
// drawn 300 times at animated scales.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "AllocationCounter.h"
#include "FrameMeasure.h"
#include "LevelPlay.h"
#include "PixmanBaseline.h"
#include "platform/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SoftFrame.h"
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

double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void SaveFrame(const uint32_t* pixels, int width, int height, const std::string& path) {
  PixelImage img;
  img.width = width;
  img.height = height;
  img.rgba.resize(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    for (int k = 0; k < 3; ++k) img.rgba[i * 4 + size_t(k)] = uint8_t(pixels[i] >> (16 - 8 * k));
    img.rgba[i * 4 + 3] = 255;
  }
  SavePng(img, path);
}

// The last frame's calls drawn again whole by the raster and by pixman, `repeats` times
// each: milliseconds per frame, and how far apart the two pictures are.
void CompareWithPixman(benchmark::State& state, RenderSystem& rs, int repeats) {
  SoftFrame& frame = *rs.softFrame();
  const DrawList& list = frame.list();
  const Color& c = rs.backgroundColor;
  uint32_t bg = (uint32_t(c.R8()) << 16) | (uint32_t(c.G8()) << 8) | c.B8();
  SoftTarget target(frame.target().width(), frame.target().height());
  bench::PixmanBaseline pixman(target.width(), target.height());
  pixman.Draw(list, bg);  // makes its images
  std::vector<int32_t> cover;
  using clock = std::chrono::steady_clock;
  auto t0 = clock::now();
  for (int i = 0; i < repeats; ++i) {  // as a frame draws itself: what opaque pictures hide is left out
    target.Clear(bg);
    list.MarkCover(target, cover);
    list.Draw(target, target.all(), cover.data());
  }
  auto t1 = clock::now();
  for (int i = 0; i < repeats; ++i) pixman.Draw(list, bg);
  auto t2 = clock::now();
  double differ = 0;
  const size_t n = size_t(target.width()) * size_t(target.height());
  for (size_t i = 0; i < n; ++i) {
    uint32_t a = target.pixels()[i], b = pixman.pixels()[i];
    for (int s = 0; s < 24; s += 8) differ += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
  }
  // TBM_BENCH_DUMP=PREFIX saves both pictures, PREFIX_raster.png and PREFIX_pixman.png.
  if (const char* dump = std::getenv("TBM_BENCH_DUMP")) {
    SaveFrame(target.pixels(), target.width(), target.height(), std::string(dump) + "_raster.png");
    SaveFrame(pixman.pixels(), target.width(), target.height(), std::string(dump) + "_pixman.png");
  }
  double raster = Millis(t1 - t0) / repeats, base = Millis(t2 - t1) / repeats;
  state.counters["raster_ms"] = raster;
  state.counters["pixman_ms"] = base;
  state.counters["raster/pixman"] = raster / base;
  state.counters["mean_diff"] = differ / double(n * 3);  // per channel, 0..255
}

void RunFrames(benchmark::State& state, int sprites, int texts) {
  Log::SetConsoleLevel(LogLevel::Warning);
  EngineOptions options;
  options.seed = 1;
  Engine engine(options);
  BuildScene(sprites, texts);
  RenderSystem& rs = RenderSystem::Current();
  rs.SetChangedRegionsOnly(false);  // whole frames, as pixman draws them
  engine.RunFrames(30);  // warm up: textures made, lists grown
  auto start = std::chrono::steady_clock::now();
  bench::MeasureFrames(state, engine);
  double frameMs = Millis(std::chrono::steady_clock::now() - start) / double(state.iterations());
  state.counters["drawables"] = double(rs.stats().drawables);
  CompareWithPixman(state, rs, 20);
  state.counters["frame/pixman"] = frameMs / state.counters["pixman_ms"].value;
}

void BM_Frame300Sprites60Texts(benchmark::State& state) { RunFrames(state, 300, 60); }
BENCHMARK(BM_Frame300Sprites60Texts)->Unit(benchmark::kMillisecond);

void BM_TypicalFrame80Sprites30Texts(benchmark::State& state) { RunFrames(state, 80, 30); }
BENCHMARK(BM_TypicalFrame80Sprites30Texts)->Unit(benchmark::kMillisecond);

// Level 2 in play, drawn off-screen: only what changed (arg 1) or the whole frame (arg 0).
void BM_LevelFrameDrawn(benchmark::State& state) {
  bool changedOnly = state.range(0) != 0;
  auto engine = bench::StartLevel(2, true);
  RenderSystem& rs = RenderSystem::Of(*engine);
  rs.SetChangedRegionsOnly(changedOnly);
  for (int i = 0; i < 900; ++i) {  // drawn too: every picture of the level made once (the cat blinks late)
    bench::ThrowIfReady();
    engine->Frame();
  }
  int64_t pixels = 0, frames = 0;
  SoftFrame& frame = *rs.softFrame();
  bench::MeasureFrames(state, *engine, [&](int64_t) {
    pixels += frame.redrawnPixels();
    ++frames;
    bench::ThrowIfReady();
  });
  double all = double(frame.target().width()) * double(frame.target().height());
  state.counters["redrawn_share"] = frames ? double(pixels) / double(frames) / all : 0.0;
  state.counters["changed_only"] = changedOnly ? 1 : 0;
  state.counters["sprite_cache_MB"] = double(rs.sprites().bytes()) / double(1 << 20);
}
BENCHMARK(BM_LevelFrameDrawn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1000);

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
