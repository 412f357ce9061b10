/*
 * Builds a scene with an animated figure, a confetti burst and background music, then lets a
 * coroutine change the figure over and over. The build function wires the parts into the demo
 * component through Ref handles, and Start loads the sounds before the loop begins. At each turn
 * the loop swaps the skin and drives the Animator, some of whose events come back as sounds. It
 * ends by itself once the figure or the animator is gone.
 */
#include "app/demos/AnimationDemo.h"

#include <array>
#include <memory>

#include "platform/animation/Animator.h"
#include "platform/animation/ParticleBurst.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/Tween.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneRegistry.h"

namespace engine {

namespace {

constexpr const char* kFigure = "animations/cat/figure.json";
constexpr const char* kController = "animations/cat/controller.json";
constexpr const char* kConfetti = "animations/anim-demo/confetti.json";
constexpr float kStep = 1.6f;  // seconds of calm between two changes

class AnimationDemo : public Component {
 public:
  Ref<SkeletonAnimation> figure;
  Ref<Animator> animator;
  Ref<ParticleBurst> confetti;
  Ref<AudioSource> effects;

  void Start() override {
    if (auto* a = animator.Get()) {
      a->AddEventListener([this](const AnimationEvent& e) { OnFigureEvent(e.name); });
    }
    for (auto& [file, clip] : sounds_) clip = AudioClip::Load(std::string("sounds/") + file);
    StartRoutine(Cycle());
  }

 private:
  // Chewing, meowing and licking are heard when the animation itself fires the event, which keeps
  // them in time with the motion; other event names are ignored.
  void OnFigureEvent(const std::string& name) {
    if (name == "Chomp") PlaySound(2);
    else if (name == "Meow") PlaySound(1);
    else if (name == "Lick") PlaySound(3);
  }

  // The index is a position in sounds_ and must be 0 to 4. A missing source or a null clip just
  // makes no sound.
  void PlaySound(size_t index) {
    if (auto* s = effects.Get(); s && sounds_[index].second) s->PlayOneShot(sounds_[index].second);
  }

  Routine Cycle() {
    static constexpr std::array<const char*, 8> kSkins = {"Normal", "boss", "french", "christmas", "bib", "Sumo",
                                                         "Italian", "valentine"};
    for (size_t step = 0;; ++step) {
      co_await WaitForSeconds(kStep);
      // Fetched anew after the wait, because the objects may have been destroyed while the
      // coroutine slept.
      SkeletonAnimation* f = figure.Get();
      Animator* a = animator.Get();
      if (!f || !a) co_return;
      // The + 1 skips the skin the figure starts with: step 0 gives "boss", and step 7 wraps round
      // to "Normal". With 8 skins against 3 state changes, a pairing comes back after 24 steps.
      const char* skin = kSkins[(step + 1) % kSkins.size()];
      f->SetSkin(skin);
      PlaySound(0);
      if (auto* c = confetti.Get()) c->Play();
      Transform& t = f->transform();
      // A squash to 1.75 wide and 1.45 high, then an elastic return to 1.6. That end value must
      // match the scale set in BuildAnimationDemo, or the figure would settle at another size.
      Tween::Scale(t, {1.75f, 1.45f, 1}, 0.12f).OnComplete([this] {
        if (auto* fig = figure.Get()) Tween::Scale(fig->transform(), {1.6f, 1.6f, 1}, 0.35f, Ease::OutElastic);
      });
      // A state for each change: by name, by trigger, or the mouth that opens and chews.
      // A state for each change: the mouth that opens and chews, a smile by trigger, or the charred cat.
      switch (step % 3) {
        case 0:
          Log::Info(Format("anim-demo: skin '{0}', plays 'OpenMouth' then 'CloseMouth'", skin));
          a->Play("OpenMouth");
          co_await WaitForSeconds(0.6f);
          if (Animator* again = animator.Get()) again->Play("CloseMouth");
          break;
        case 1:
          Log::Info(Format("anim-demo: skin '{0}', triggers 'smile'", skin));
          a->SetTrigger("smile");
          break;
        case 2:
          Log::Info(Format("anim-demo: skin '{0}', plays 'IdleToCharred' then 'Idle2'", skin));
          a->Play("IdleToCharred");
          PlaySound(4);
          co_await WaitForSeconds(1.0f);
          if (Animator* again = animator.Get()) again->Play("Idle2");
          break;
      }
    }
  }

  // PlaySound's callers use fixed positions in this list, so a new sound belongs at the end.
  std::array<std::pair<const char*, std::shared_ptr<AudioClip>>, 5> sounds_{
      {{"coins.wav", nullptr}, {"meow.wav", nullptr}, {"chew.wav", nullptr}, {"lick.wav", nullptr}, {"bomb.wav", nullptr}}};
};

}  // namespace

bool BuildAnimationDemo() {
  GameObject* root = GameObject::Create("AnimDemo");

  GameObject* cat = GameObject::Create("Figure", &root->transform());
  cat->transform().SetPosition({0, -3.5f, 0});
  cat->transform().SetLocalScale({1.6f, 1.6f, 1});
  auto* animator = cat->AddComponent<Animator>();
  auto* figure = cat->AddComponent<SkeletonAnimation>();
  figure->initialSkinName = "Normal";
  // The controller is loaded only if the figure was. The result is returned after the rest of the
  // scene is built; missing confetti or music doesn't change it.
  bool ok = figure->Load(kFigure) && animator->LoadController(kController);

  GameObject* burst = GameObject::Create("Confetti", &root->transform());
  burst->transform().SetPosition({0, 1.8f, 0});
  auto* confetti = burst->AddComponent<ParticleBurst>();
  confetti->playOnEnable = false;
  confetti->sortingOrder = 50;
  if (auto t = ParticleTemplate::Load(kConfetti)) confetti->settings = *t;

  GameObject* music = GameObject::Create("Music", &root->transform());
  auto* tune = music->AddComponent<AudioSource>();
  tune->loop = true;
  tune->SetVolume(0.35f);
  if (tune->SetClip("sounds/background.wav")) tune->Play();

  auto* demo = root->AddComponent<AnimationDemo>();
  demo->figure = figure;
  demo->animator = animator;
  demo->confetti = confetti;
  demo->effects = root->AddComponent<AudioSource>();
  return ok;
}

void RegisterAnimationDemo() { SceneRegistry::Register("anim-demo", BuildAnimationDemo); }

}  // namespace engine
