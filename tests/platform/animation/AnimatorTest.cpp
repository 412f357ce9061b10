/*
 * Checks the animator from key sampling up to state changes, and the errors reported for bad clip
 * and controller JSON. The fixture builds a small tree of objects and one controller from the JSON
 * below; the tests then pick a state with Play or SetTrigger and move time with Advance for exact
 * seconds or Frames for whole engine frames. Results are read from the transforms, the current
 * state and the captured log. The clip and controller tests at the end call the loaders directly,
 * without an engine.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixtures/TestSupport.h"
#include "platform/animation/Animator.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;

namespace {

// A figure-like controller: a looping idle, a one-shot that goes back to idle,
// a state entered by a trigger only, and a flash with an event.
const char* kController = R"({
  "defaultState": "Idle",
  "clips": {
    "Idle": {"length": 1.0, "tracks": [
      {"path": "head", "property": "position", "keys": [{"t": 0, "v": [0, 1]}, {"t": 0.5, "v": [0, 2]}, {"t": 1, "v": [0, 1]}]},
      {"path": "head", "property": "rotation", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 90}]}]},
    "OpenMouth": {"length": 0.5, "tracks": [
      {"path": "head/mouth", "property": "active", "keys": [{"t": 0, "v": true}, {"t": 0.25, "v": false}]},
      {"path": "", "property": "scale", "keys": [{"t": 0, "v": [1, 1]}, {"t": 0.5, "v": [2, 3]}]}]},
    "Smile": {"length": 2.0, "tracks": []},
    "Flash": {"length": 0.5, "tracks": [], "events": [{"t": 0.25, "name": "Peak"}, {"t": 0, "name": "Begin"}]}
  },
  "states": [
    {"name": "Idle", "clip": "Idle", "loop": true},
    {"name": "OpenMouth", "clip": "OpenMouth", "next": "Idle"},
    {"name": "Smile", "clip": "Smile", "loop": true},
    {"name": "Flash", "clip": "Flash", "speed": 2}
  ],
  "transitions": [
    {"from": "Idle", "to": "Smile", "trigger": "smile"},
    {"from": "*", "to": "Flash", "trigger": "flash", "exitTime": 0.5}
  ]
})";

// A new tree and animator for each test, which starts in Idle, the controller's default state.
class AnimatorTest : public EngineTest {
 protected:
  // The object names must match the track paths: "head/mouth" is looked up from the object with
  // the animator, and an empty path means that object itself.
  AnimatorTest() {
    cat = Make("Cat");
    head = Make("head", &cat->transform());
    mouth = Make("mouth", &head->transform());
    controller = AnimatorController::FromJson(nlohmann::json::parse(kController), "test");
    animator = cat->AddComponent<Animator>();
    animator->SetController(controller);
  }
  GameObject* cat;
  GameObject* head;
  GameObject* mouth;
  std::shared_ptr<AnimatorController> controller;
  Animator* animator;
};

TEST_F(AnimatorTest, ControllerLoads) { ASSERT_NE(controller, nullptr); }

TEST_F(AnimatorTest, KeyframesAtSeveralTimes) {
  // Idle lasts 1 second and loops, so 1.25 gives the same pose as 0.25: y is halfway from 1 to 2,
  // and the rotation is a quarter of 90, which is 22.5.
  struct Case {
    float t;
    float y;
    float degrees;
  } cases[] = {{0.0f, 1.0f, 0.0f}, {0.25f, 1.5f, 22.5f}, {0.5f, 2.0f, 45.0f}, {0.75f, 1.5f, 67.5f}, {1.25f, 1.5f, 22.5f}};
  for (const Case& c : cases) {
    // Play puts the state back to time 0, so c.t is a time in the clip and does not add up over
    // the cases.
    animator->Play("Idle");
    animator->Advance(c.t);
    EXPECT_NEAR(head->transform().localPosition().y, c.y, 1e-4) << "t=" << c.t;
    EXPECT_NEAR(head->transform().localEulerAngles().z, c.degrees, 1e-3) << "t=" << c.t;
    EXPECT_FLOAT_EQ(head->transform().localPosition().x, 0.0f);
  }
}

TEST_F(AnimatorTest, StepTracksAndPartialVectors) {
  // z gets a value that no key holds, so that a track writing it would be noticed.
  cat->transform().SetLocalScale({1, 1, 7});
  animator->Play("OpenMouth");
  EXPECT_TRUE(mouth->activeSelf());
  // 0.3 of 0.5 seconds is 0.6 of the way: x is 1 + 0.6 * 1 = 1.6 and y is 1 + 0.6 * 2 = 2.2. The
  // active track does not blend; it has been false since its key at 0.25.
  animator->Advance(0.3f);
  EXPECT_FALSE(mouth->activeSelf());
  // [x, y] keys leave z alone.
  EXPECT_NEAR(cat->transform().localScale().x, 1.6f, 1e-4);
  EXPECT_NEAR(cat->transform().localScale().y, 2.2f, 1e-4);
  EXPECT_FLOAT_EQ(cat->transform().localScale().z, 7.0f);
}

TEST_F(AnimatorTest, CurrentStateFromTheStartAndAsItChanges) {
  // Readable as soon as the animator is active, before any frame.
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(animator->currentClipLength(), 1.0f);
  animator->Play("OpenMouth");
  EXPECT_EQ(animator->currentStateName(), "OpenMouth");
  EXPECT_FLOAT_EQ(animator->currentClipLength(), 0.5f);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("OpenMouth"));
  Frames(20);  // 0.33 s
  EXPECT_EQ(animator->currentStateName(), "OpenMouth");
  Frames(20);  // past 0.5 s: the clip has ended
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, NextStateCarriesTheLeftOverTime) {
  animator->Play("OpenMouth");
  // OpenMouth ends at 0.5 and the other 0.25 seconds are played in Idle within the same call, so
  // the head is already at 1.5. Dropping the rest would make the motion depend on the frame
  // length.
  animator->Advance(0.75f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f, 1e-4);
  EXPECT_NEAR(head->transform().localPosition().y, 1.5f, 1e-4);
}

TEST_F(AnimatorTest, PlayRestartsTheStateThatIsPlaying) {
  animator->Play("Smile");
  // 0.5 of the 2-second clip is a normalized time of 0.25.
  animator->Advance(0.5f);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f, 1e-4);
  // Asking for the current state again is not ignored: it goes back to the start.
  animator->Play("Smile");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f, 1e-6);
}

TEST_F(AnimatorTest, TriggerMovesTheStateOnlyWhenSet) {
  // Without a trigger, half a second in Idle must not take the transition to Smile.
  Frames(30);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  animator->SetTrigger("smile");
  EXPECT_TRUE(animator->IsTriggerSet("smile"));
  // SetTrigger only stores the request; the state changes when the next frame updates the
  // animator.
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Smile");
  EXPECT_FALSE(animator->IsTriggerSet("smile"));  // used up
  // From Smile there is no "smile" transition: the trigger waits and nothing moves.
  animator->SetTrigger("smile");
  Frames(10);
  EXPECT_EQ(animator->currentStateName(), "Smile");
  EXPECT_TRUE(animator->IsTriggerSet("smile"));
  // The reset must come before Play. Idle does have a "smile" transition, so the waiting trigger
  // would take the animator straight back to Smile.
  animator->ResetTrigger("smile");
  animator->Play("Idle");
  Frames(5);
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TransitionWithExitTimeWaitsForIt) {
  animator->Play("Smile");  // 2 s clip, the "flash" transition waits for half of it
  animator->SetTrigger("flash");
  // 0.9 of 2 seconds is 0.45, short of the exit time of 0.5. The next 0.2 seconds bring it to 0.55
  // and the waiting trigger is used. The "*" in the transition lets it start from Smile.
  animator->Advance(0.9f);
  EXPECT_EQ(animator->currentStateName(), "Smile");
  animator->Advance(0.2f);
  EXPECT_EQ(animator->currentStateName(), "Flash");
}

TEST_F(AnimatorTest, EventFiresOnceAtItsTime) {
  std::vector<std::pair<std::string, float>> fired;
  float clock = 0;
  // The listener notes the clock, which the loop moves on before each Advance, so an event is
  // stamped with the end of the step that reached it.
  animator->AddEventListener([&](const AnimationEvent& e) { fired.emplace_back(e.name, clock); });
  animator->Play("Flash");  // speed 2: "Peak" at 0.125 s, the clip ends at 0.25 s
  const float step = 1.0f / 64;  // exact in binary, so the times below are exact
  // 40 steps are 0.625 seconds, well past the end at 0.25. Flash does not loop, so its events must
  // not come again.
  for (int i = 0; i < 40; ++i) {
    clock += step;
    animator->Advance(step);
  }
  ASSERT_EQ(fired.size(), 2u);
  // The JSON lists "Peak" before "Begin", yet events fire in the order of their times.
  EXPECT_EQ(fired[0].first, "Begin");
  // An event at time 0 fires in the first Advance, not inside Play; otherwise the clock would
  // still read 0.
  EXPECT_FLOAT_EQ(fired[0].second, step);
  EXPECT_EQ(fired[1].first, "Peak");
  EXPECT_FLOAT_EQ(fired[1].second, 0.125f);
  // Playing again fires them again.
  animator->Play("Flash");
  // One long step passes both event times and the end of the clip, and still fires both events: 2
  // + 2 = 4.
  animator->Advance(0.5f);
  EXPECT_EQ(fired.size(), 4u);
}

TEST_F(AnimatorTest, UnknownNamesLogAndChangeNothing) {
  LogCapture log;
  animator->Play("Dance");
  animator->SetTrigger("jump");
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_TRUE(log.Has("state 'Dance' could not be found"));
  EXPECT_TRUE(log.Has("trigger 'jump' does not exist"));
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndStartsOverWhenEnabled) {
  animator->Play("Smile");
  animator->SetEnabled(false);
  Frames(10);
  animator->SetEnabled(true);
  // Smile was playing when the animator was turned off. That state is dropped, and enabling starts
  // the default state from its beginning.
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f, 1e-6);
  // A state asked for while off is where it comes back.
  animator->SetEnabled(false);
  animator->Play("Smile");
  animator->SetEnabled(true);
  EXPECT_EQ(animator->currentStateName(), "Smile");
}

TEST(AnimationClipTest, BadClipsAreReportedWithThePath) {
  // Each message gives the source name, the path to the faulty value inside the JSON, and the
  // reason. 1e39 fits a double but not a float, whose limit is about 3.4e38, so it is refused as
  // out of range.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"tracks": [{"property": "wobble", "keys": [{"t": 0, "v": 1}]}]})",
       "bad.json at /tracks/0/property: unknown property 'wobble'"},
      {R"({"tracks": [{"property": "position", "keys": []}]})", "bad.json at /tracks/0/keys: expected a non-empty list"},
      {R"({"tracks": [{"property": "position", "keys": [{"t": 0, "v": [1]}]}]})",
       "bad.json at /tracks/0/keys/0/v: expected a list of 2 to 3 numbers"},
      {R"({"tracks": [{"property": "color", "keys": [{"t": -1, "v": [1, 1, 1]}]}]})",
       "bad.json at /tracks/0/keys/0/t: the time cannot be negative"},
      {R"({"tracks": [{"property": "rotation", "keys": [{"t": 0, "v": 1e39}]}]})",
       "bad.json at /tracks/0/keys/0/v: number out of range"},
      {R"({"events": [{"t": 0.5}]})", "bad.json at /events/0: missing field 'name'"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(AnimationClip::FromJson(nlohmann::json::parse(c.json), "bad.json"), nullptr) << c.json;
    // Each case has its own LogCapture, so this also shows that a fault is reported once, as an
    // error.
    EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << c.json;
  }
}

TEST(AnimationClipTest, ColourAndSpriteKeysSample) {
  auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({"tracks": [
      {"path": "p", "property": "color", "keys": [{"t": 0, "v": [1, 0, 0]}, {"t": 1, "v": [0, 0, 1, 0]}]},
      {"path": "p", "property": "sprite", "keys": [{"t": 0, "v": "closed"}, {"t": 0.5, "v": "open"}]}]})"),
                                      "c");
  ASSERT_NE(clip, nullptr);
  EXPECT_FLOAT_EQ(clip->length(), 1.0f);  // from the last key
  // The first key has no fourth number, so its alpha is 1; the second gives 0. Halfway, red, blue
  // and alpha are all 0.5.
  glm::vec4 mid = AnimationClip::Sample(clip->tracks()[0], 0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);  // alpha defaults to opaque
  // Sprite keys are not blended. A key holds until the time of the next one, which counts from
  // exactly 0.5. The key refers to its text, and the clip's Text() gives the string.
  EXPECT_EQ(clip->Text(AnimationClip::KeyAt(clip->tracks()[1], 0.49f).text), "closed");
  EXPECT_EQ(clip->Text(AnimationClip::KeyAt(clip->tracks()[1], 0.5f).text), "open");
}

TEST(AnimatorControllerTest, BadControllersAreReported) {
  // A fault in an inline clip is reported under the controller's own path, as in
  // /clips/Idle/tracks/0/keys/0/v. A clip given as a string names a file, and one that does not
  // load fails the whole controller.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"states": []})", "ctl at /states: expected a non-empty list"},
      {R"({"states": [{"name": "A", "clip": "Missing"}]})", "ctl at /states/0/clip: no clip 'Missing' in \"clips\""},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "ctl at /states/1/name: the state 'A' is defined twice"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "trigger": "t"}]})",
       "ctl at /transitions/0: the transition names a state that does not exist, or no trigger"},
      {R"({"states": [{"name": "A"}], "defaultState": "B"})", "ctl at /defaultState: no state 'B'"},
      {R"({"clips": {"Idle": {"tracks": [{"property": "scale", "keys": [{"t": 0, "v": "big"}]}]}},
          "states": [{"name": "A", "clip": "Idle"}]})",
       "ctl at /clips/Idle/tracks/0/keys/0/v: expected a list of 2 to 3 numbers"},
      {R"({"clips": {"Idle": "animations/none.json"}, "states": [{"name": "A"}]})",
       "ctl at /clips/Idle: the clip 'animations/none.json' did not load"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(AnimatorController::FromJson(nlohmann::json::parse(c.json), "ctl"), nullptr) << c.json;
    EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << c.json;
  }
}

// A wrong "next" is milder than a wrong transition: the controller still loads, with a warning
// instead of an error.
TEST(AnimatorControllerTest, AMissingFollowingStateHoldsTheLastFrame) {
  LogCapture log;
  auto c = AnimatorController::FromJson(
      nlohmann::json::parse(R"({"states": [{"name": "A"}, {"name": "B", "next": "Gone"}]})"), "ctl");
  ASSERT_NE(c, nullptr);
  // -1 means that no state follows, so code using nextIndex must check it before indexing the
  // states.
  EXPECT_EQ(c->states()[1].nextIndex, -1);
  EXPECT_EQ(log.Count(LogLevel::Warning,
                      "ctl at /states/1/next: no state 'Gone' to go on to; the state holds its last frame instead"),
            1);
}

}  // namespace
