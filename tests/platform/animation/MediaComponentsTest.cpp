// Figures, animators, sounds and bursts made from data files.
#include <gtest/gtest.h>

#include "fixtures/TestSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/MediaComponents.h"
#include "platform/animation/ParticleBurst.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Prefab.h"

using namespace engine;

namespace {

class MediaComponentsTest : public testing_support::EngineTest {
 protected:
  // Registration runs ahead of each test body, and so ahead of any Prefab::Load.
  MediaComponentsTest() { RegisterMediaComponents(); }
};

// Looks at direct children only, so a part of the same name deeper in the tree is not counted.
int CountNamed(const Transform& t, const std::string& name) {
  int n = 0;
  for (Transform* c : t.children()) n += c->name() == name ? 1 : 0;
  return n;
}

TEST_F(MediaComponentsTest, CatFigurePrefabBuildsAndPlays) {
  // Opened before the load, so that problems met while loading, building and playing all count in
  // the checks at the end.
  testing_support::LogCapture log;
  auto prefab = Prefab::Load("animations/cat/CatFigure");
  ASSERT_NE(prefab, nullptr);
  GameObject* cat = prefab->Instantiate();
  auto* figure = cat->GetComponent<SkeletonAnimation>();
  auto* animator = cat->GetComponent<Animator>();
  ASSERT_NE(figure, nullptr);
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(figure->skinName(), "Normal");
  EXPECT_EQ(figure->sortingOrder(), 20);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_TRUE(figure->SetSkin("boss"));
  EXPECT_EQ(figure->FindSlot("hat")->sprite(), "art/cat/costume_chef_hat.svg");
  animator->Play("OpenMouth");
  // The animator needs frames to run before the new state's sprite key reaches the mouth slot.
  Frames(2);
  EXPECT_EQ(figure->FindSlot("mouth")->sprite(), "art/cat/mouth_open.svg");

  auto* chewing = cat->transform().Find("Chewing")->gameObject().GetComponent<AudioSource>();
  ASSERT_NE(chewing->clip, nullptr);
  EXPECT_EQ(chewing->clip->name(), "chew");
  EXPECT_TRUE(chewing->loop);
  EXPECT_FLOAT_EQ(cat->transform().Find("Meow")->gameObject().GetComponent<AudioSource>()->volume(), 0.8f);
  auto* crumbs = cat->GetComponentInChildren<ParticleBurst>();
  ASSERT_NE(crumbs, nullptr);
  // Instantiating the figure must not set off its crumbs; they wait for a Play call.
  EXPECT_FALSE(crumbs->isPlaying());
  EXPECT_EQ(crumbs->settings.count, 28);
  EXPECT_FALSE(log.Has("not there"));  // every animated path exists
  EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
}

TEST_F(MediaComponentsTest, CopyOfABuiltFigureHasOneSetOfParts) {
  auto prefab = Prefab::Load("animations/cat/CatFigure");
  ASSERT_NE(prefab, nullptr);
  GameObject* cat = prefab->Instantiate();
  // Playing first gives the original its particle pictures as well as its bones, so the copy is
  // taken from a fully built object.
  cat->GetComponentInChildren<ParticleBurst>()->Play();
  Frames(2);
  // Capture starts only now, so that the error counts below cover the copy and not the original.
  testing_support::LogCapture log;
  GameObject* copy = Instantiate(*cat);
  copy->GetComponentInChildren<ParticleBurst>()->Play();
  Frames(2);
  // A second root would mean that the copied figure built its parts again beside the ones it was
  // copied with.
  EXPECT_EQ(CountNamed(copy->transform(), "root"), 1);
  auto* figure = copy->GetComponent<SkeletonAnimation>();
  ASSERT_NE(figure, nullptr);
  // The bone lookup must lead into the copy's own tree; a pointer kept from the original would
  // move the wrong cat.
  EXPECT_EQ(figure->FindBone("head"), copy->transform().Find("root/body/head"));
  EXPECT_TRUE(figure->SetSkin("french"));
  EXPECT_EQ(copy->GetComponent<Animator>()->currentStateName(), "Idle");
  // The burst took over the copied pictures instead of making more.
  EXPECT_EQ(CountNamed(copy->transform().Find("Crumbs")->gameObject().transform(), "particle"), 28);
  // Sprite renderers are not yet copied by the data layer (their parts are rebuilt anyway).
  int errors = log.Count(LogLevel::Error, "");
  // Equal counts mean that the tolerated message is the only kind of error: 5 errors with 4 of
  // this kind would fail.
  int spriteCopies = log.Count(LogLevel::Error, "Cannot copy the SpriteRenderer");
  EXPECT_EQ(errors, spriteCopies);
}

}  // namespace

namespace {

// Reads the animator's clip length when it becomes active, as a short-lived effect does.
class LifeFromClip : public Component {
 public:
  // Starts at -1, which no clip length can be, so a hook that never ran shows up as a failure.
  float length = -1;
  void OnEnable() override { length = GetComponent<Animator>()->currentClipLength(); }
};

TEST_F(MediaComponentsTest, ClipLengthIsReadyForComponentsThatWakeFirst) {
  GameObject* o = Make("FloatingText");
  // Inactive while it is put together, so neither component wakes before both exist and the
  // controller path is set.
  o->SetActive(false);
  // Added before the animator so that it is enabled first. The length it asks for must therefore
  // be available before the animator has woken.
  auto* reader = o->AddComponent<LifeFromClip>();
  auto* animator = o->AddComponent<Animator>();
  animator->controllerFile.path = "animations/cat/controller.json";
  o->SetActive(true);  // the reader's OnEnable runs before the animator's Awake
  EXPECT_FLOAT_EQ(reader->length, 2.0f);  // the cat's Idle
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

}  // namespace
