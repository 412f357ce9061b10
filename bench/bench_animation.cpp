// Animation in steady play: animators sampling clips, figures changing
// attachments, tweens and particle bursts. Reports heap allocations per frame.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameMeasure.h"
#include "platform/Engine.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ParticleBurst.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/Tween.h"

using namespace engine;

namespace {

// One controller serves all 200 animators in BM_Animators. The track paths "a", "a/b" and "a/b/c"
// have to match the child names that benchmark creates, so rename both sides together. Wobble is
// the long clip that is normally playing, and the "blink" trigger set by Blinker takes it over to
// Blink.
std::shared_ptr<AnimatorController> MakeController() {
  auto clip = std::make_shared<AnimationClip>("Wobble", 1.0f);
  int pos = clip->AddTrack("a", AnimatedProperty::Position, 2);
  clip->AddKey(pos, 0, {0, 0, 0, 0});
  clip->AddKey(pos, 0.5f, {1, 2, 0, 0});
  clip->AddKey(pos, 1, {0, 0, 0, 0});
  int rot = clip->AddTrack("a/b", AnimatedProperty::Rotation, 1, Interpolation::Smooth);
  clip->AddKey(rot, 0, {0, 0, 0, 0});
  clip->AddKey(rot, 1, {0, 0, 90, 0});
  int scale = clip->AddTrack("", AnimatedProperty::Scale);
  clip->AddKey(scale, 0, {1, 1, 1, 0});
  clip->AddKey(scale, 0.5f, {1.2f, 0.8f, 1, 0});
  clip->AddKey(scale, 1, {1, 1, 1, 0});
  int active = clip->AddTrack("a/b/c", AnimatedProperty::Active);
  clip->AddKey(active, 0, {1, 1, 1, 1});
  clip->AddKey(active, 0.7f, {0, 0, 0, 0});
  // Raised halfway through the one-second clip; this is the event Blinker's listener counts.
  clip->AddEvent(0.5f, "Half");
  auto shortClip = std::make_shared<AnimationClip>("Blink", 0.3f);
  int s = shortClip->AddTrack("a", AnimatedProperty::Position, 2);
  shortClip->AddKey(s, 0, {0, 0, 0, 0});
  shortClip->AddKey(s, 0.3f, {0, 1, 0, 0});
  auto c = std::make_shared<AnimatorController>();
  // AddClip's result ties the state to its clip, so a clip is added to the controller in the same
  // step as the state that plays it.
  c->AddState("Wobble", c->AddClip(clip), true);
  c->AddState("Blink", c->AddClip(shortClip), false, "Wobble");
  c->AddTransition("Wobble", "Blink", "blink");
  c->Link();
  return c;
}

// Drives one animator by counting frames, so the same work comes at the same frames in each run.
// Trigger and restart meet at frame 900, the first multiple of both 45 and 100, and there the
// trigger is set before Play.
class Blinker : public Component {
 public:
  Ref<Animator> animator;
  int frames = 0;
  int events = 0;
  // The animator is used without a null check, so the field must be assigned before Start runs.
  // The listener holds a plain pointer to this component, which therefore has to live as long as
  // the animator can raise events.
  void Start() override { animator->AddEventListener([this](const AnimationEvent&) { ++events; }); }
  void Update() override {
    if (++frames % 45 == 0) animator->SetTrigger("blink");
    if (frames % 100 == 0) animator->Play("Wobble");  // restarts
  }
};

// Each animated object is a chain of four, 800 objects in all. The Blinkers start together and
// count alike, so their triggers fall in the same frames: the load comes in peaks, and the
// reported time is an average over them.
void BM_Animators(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  EngineOptions options;
  options.seed = 1;
  Engine engine(options);
  auto controller = MakeController();
  for (int i = 0; i < 200; ++i) {
    GameObject* o = GameObject::Create("Animated");
    GameObject* a = GameObject::Create("a", &o->transform());
    GameObject* b = GameObject::Create("b", &a->transform());
    GameObject::Create("c", &b->transform());
    auto* animator = o->AddComponent<Animator>();
    animator->SetController(controller);
    o->AddComponent<Blinker>()->animator = animator;
  }
  // In 240 frames a Blinker sets its trigger five times (45 to 225) and restarts twice (100 and
  // 200), so both paths have run before counting begins.
  engine.RunFrames(240);  // warm up
  bench::MeasureFrames(state, engine);
  state.counters["animators"] = 200;
}
BENCHMARK(BM_Animators)->Unit(benchmark::kMicrosecond);

// Figures whose animations swap attachments, bursts that replay and looping tweens; no drawing.
void BM_FiguresBurstsTweens(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  EngineOptions options;
  options.seed = 1;
  Engine engine(options);
  auto data = std::make_shared<SkeletonData>();
  int root = data->AddBone("root", -1);
  // AddBone returns the index that children name as their parent, so a parent has to be added
  // before its children.
  int head = data->AddBone("head", root, {0, 1});
  data->AddSlot("mouth", head, "closed");
  data->AddAttachment("default", "mouth", "closed", {});
  data->AddAttachment("default", "mouth", "open", {});
  auto clip = std::make_shared<AnimationClip>("Chew", 0.5f);
  // The path goes through the bones to the slot, and the sprite keys name attachments of that
  // slot. "closed" and "open" must therefore be spelled as in the AddAttachment calls above.
  int m = clip->AddTrack("root/head/mouth", AnimatedProperty::Sprite);
  clip->AddSpriteKey(m, 0, "closed");
  clip->AddSpriteKey(m, 0.25f, "open");
  int r = clip->AddTrack("root/head", AnimatedProperty::Rotation, 1);
  clip->AddKey(r, 0, {0, 0, 0, 0});
  clip->AddKey(r, 0.5f, {0, 0, 20, 0});
  auto controller = std::make_shared<AnimatorController>();
  controller->AddState("Chew", controller->AddClip(clip), true);
  for (int i = 0; i < 50; ++i) {
    GameObject* o = GameObject::Create("Figure");
    o->AddComponent<SkeletonAnimation>()->SetData(data);
    o->AddComponent<Animator>()->SetController(controller);
    Tween::Scale(o->transform(), {1.2f, 1.2f, 1}, 0.4f).SetLoops(-1, true);
  }
  std::vector<ParticleBurst*> bursts;
  for (int i = 0; i < 10; ++i) {
    auto* b = GameObject::Create("Burst")->AddComponent<ParticleBurst>();
    b->settings.count = 30;
    // Played once here whatever the argument, so the run without replays has also had its bursts
    // started before measuring.
    b->Play();
    bursts.push_back(b);
  }
  engine.RunFrames(240);
  bench::MeasureFrames(state, engine, [&](int64_t frame) {
    // The argument picks the case: 0 leaves the bursts alone, 1 replays all ten at measured frames
    // 0, 60, 120 and so on.
    if (frame % 60 == 0 && state.range(0))
      for (auto* b : bursts) b->Play();
  });
}
BENCHMARK(BM_FiguresBurstsTweens)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The drawn cat: ten figures from the game's files, eating, chewing and licking, rendered off-screen.
class Eater : public Component {
 public:
  Ref<Animator> animator;
  int frames = 0;
  // A cycle lasts 120 frames: the mouth opens at count 120 and closes at 160, then opens again at
  // 240.
  void Update() override {
    ++frames;
    if (frames % 120 == 0) animator->Play("OpenMouth");
    if (frames % 120 == 40) animator->Play("CloseMouth");
  }
};

void BM_CatFigures(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  EngineOptions options;
  options.seed = 1;
  Engine engine(options);
  for (int i = 0; i < 10; ++i) {
    GameObject* o = GameObject::Create("Cat");
    // Two rows of five: x runs from -4 to 4 and y is -4 or 0. Figure 7, for example, stands at (0,
    // 0).
    o->transform().SetPosition({float(i % 5) * 2 - 4, float(i / 5) * 4 - 4, 0});
    auto* animator = o->AddComponent<Animator>();
    auto* figure = o->AddComponent<SkeletonAnimation>();
    figure->Load("animations/cat/figure.json");
    figure->SetSkin(i % 2 ? "boss" : "french");
    animator->LoadController("animations/cat/controller.json");
    auto* eater = o->AddComponent<Eater>();
    eater->animator = animator;
    // Staggers the figures so they don't all change state in one frame. Figure 6 starts at 42,
    // already past the closing at 40, so its first change is the opening 78 frames later.
    eater->frames = i * 7;
  }
  engine.RunFrames(480);  // every state played, every picture rasterised
  bench::MeasureFrames(state, engine);
}
BENCHMARK(BM_CatFigures)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
