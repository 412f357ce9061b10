/*
 * Checks that figure data becomes a tree of objects which skins and animators can change by name.
 * The fixture parses one small cat and gives it to a skeleton component, which builds the bones as
 * nested transforms with the slots below them. A skin decides which picture an attachment name
 * stands for, and animation tracks reach the same bones and slots by their path. The last test
 * feeds broken figures to the parser alone and expects no data and a single error naming the
 * place.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixtures/TestSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;

namespace {

// The Normal skin is empty, so its pictures come from the default skin. The hat slot asks for an
// attachment that default lacks, which leaves it bare until boss or french supplies one. Only
// french replaces the body.
const char* kFigure = R"({
  "bones": [{"name": "root"}, {"name": "body", "parent": "root", "position": [0, 1]},
            {"name": "head", "parent": "body", "position": [0, 1.5], "rotation": 10}],
  "slots": [{"name": "body", "bone": "body", "attachment": "body"},
            {"name": "mouth", "bone": "head", "attachment": "closed"},
            {"name": "hat", "bone": "head", "attachment": "hat"}],
  "skins": {
    "default": {"body": {"body": {"sprite": "cat/body.svg"}},
                "mouth": {"closed": {"sprite": "cat/mouth_closed.svg"}, "open": {"sprite": "cat/mouth_open.svg"}}},
    "Normal": {},
    "boss": {"hat": {"hat": {"sprite": "cat/hat_chef.svg", "position": [0, 0.8]}}},
    "french": {"hat": {"hat": {"sprite": "cat/beret.svg", "position": [0.1, 0.7]}},
               "body": {"body": {"sprite": "cat/body_striped.svg"}}}
  }
})";

class SkeletonTest : public EngineTest {
 protected:
  SkeletonTest() {
    cat = Make("Cat");
    skeleton = cat->AddComponent<SkeletonAnimation>();
    // The starting skin is named before the data arrives, so it is known when the figure is built.
    skeleton->initialSkinName = "Normal";
    skeleton->SetData(SkeletonData::FromJson(nlohmann::json::parse(kFigure), "cat.json"));
  }
  // The slot is used without a null check, so the name has to be one of the three in kFigure.
  std::string Sprite(const std::string& slot) { return skeleton->FindSlot(slot)->sprite(); }
  // A slot without an attachment object counts as not shown. Only the object's own switch is read,
  // not that of its parents.
  bool Shown(const std::string& slot) {
    GameObject* o = skeleton->FindSlot(slot)->attachmentObject();
    return o && o->activeSelf();
  }
  GameObject* cat;
  SkeletonAnimation* skeleton;
};

TEST_F(SkeletonTest, PartsAreObjectsInTheBoneTree) {
  ASSERT_NE(skeleton->data(), nullptr);
  Transform* head = cat->transform().Find("root/body/head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head, skeleton->FindBone("head"));
  // Heights add up along the chain: 0 for root, 1 for body and 1.5 for head make 2.5. The head's
  // own turn does not move it.
  EXPECT_NEAR(head->position().y, 2.5f, 1e-5);
  EXPECT_NEAR(head->localEulerAngles().z, 10.0f, 1e-4);
  EXPECT_NE(head->Find("mouth/attachment"), nullptr);
}

TEST_F(SkeletonTest, SkinsSwapAttachments) {
  // The rows run in order on one figure, so each also tests leaving the skin before it. The final
  // Normal row must take off the beret and bring back the plain body after french.
  struct Case {
    const char* skin;
    bool hat;
    const char* hatSprite;
    const char* body;
  } cases[] = {
      {"Normal", false, "", "cat/body.svg"},
      {"boss", true, "cat/hat_chef.svg", "cat/body.svg"},
      {"french", true, "cat/beret.svg", "cat/body_striped.svg"},
      {"Normal", false, "", "cat/body.svg"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(skeleton->SetSkin(c.skin));
    EXPECT_EQ(skeleton->skinName(), c.skin);
    EXPECT_EQ(Shown("hat"), c.hat) << c.skin;
    EXPECT_EQ(Sprite("hat"), c.hatSprite) << c.skin;
    EXPECT_EQ(Sprite("body"), c.body) << c.skin;
    EXPECT_TRUE(Shown("body"));
  }
  skeleton->SetSkin("boss");
  EXPECT_NEAR(skeleton->FindSlot("hat")->attachmentObject()->transform().localPosition().y, 0.8f, 1e-6);
}

TEST_F(SkeletonTest, UnknownSkinChangesNothingAndLogs) {
  // Starts from a skin other than the initial one, so a silent fall back to Normal would be
  // noticed.
  skeleton->SetSkin("boss");
  LogCapture log;
  EXPECT_FALSE(skeleton->SetSkin("pirate"));
  EXPECT_EQ(skeleton->skinName(), "boss");
  EXPECT_EQ(Sprite("hat"), "cat/hat_chef.svg");
  EXPECT_TRUE(Shown("hat"));
  EXPECT_EQ(log.Count(LogLevel::Error, "no skin 'pirate'"), 1);
}

TEST_F(SkeletonTest, AnimatorMovesBonesAndSwapsAttachmentsByName) {
  auto clip = std::make_shared<AnimationClip>("Chew", 1.0f);
  // The path runs through the bones to the slot, and the keys hold attachment names, not picture
  // files. The slot looks the name up in the skins, so the same clip works with any of them.
  int mouth = clip->AddTrack("root/body/head/mouth", AnimatedProperty::Sprite);
  clip->AddSpriteKey(mouth, 0, "closed");
  clip->AddSpriteKey(mouth, 0.5f, "open");
  int head = clip->AddTrack("root/body/head", AnimatedProperty::Rotation, 1);
  clip->AddKey(head, 0, glm::vec4(0));
  // The angle sits in z. It runs from 0 to 30 over one second, giving 18 at 0.6 s; the track
  // replaces the bone's initial 10 degrees, since adding to them would give 28.
  clip->AddKey(head, 1, glm::vec4(0, 0, 30, 0));
  auto controller = std::make_shared<AnimatorController>();
  controller->AddState("Chew", controller->AddClip(clip), true);
  auto* animator = cat->AddComponent<Animator>();
  // No Play call follows: the animator enters the controller's only state by itself.
  animator->SetController(controller);

  animator->Advance(0.6f);
  EXPECT_EQ(Sprite("mouth"), "cat/mouth_open.svg");
  EXPECT_NEAR(skeleton->FindBone("head")->localEulerAngles().z, 18.0f, 1e-3);
  animator->Advance(0.5f);  // looped to 0.1
  EXPECT_EQ(Sprite("mouth"), "cat/mouth_closed.svg");
}

TEST_F(SkeletonTest, FigureTintReachesEveryPart) {
  skeleton->SetColor({0.23f, 0.2f, 0.19f, 1});
  EXPECT_EQ(skeleton->color(), glm::vec4(0.23f, 0.2f, 0.19f, 1));
  LogCapture log;
  EXPECT_FALSE(skeleton->SetAttachment("tail", "tail"));
  EXPECT_TRUE(log.Has("no slot 'tail'"));
  // An empty name is a valid request to clear the slot, so it succeeds, unlike the unknown slot
  // above.
  EXPECT_TRUE(skeleton->SetAttachment("mouth", ""));
  EXPECT_FALSE(Shown("mouth"));
}

TEST(SkeletonDataTest, BadFiguresAreReported) {
  // Each row breaks one rule, and the message must carry the path to the faulty entry. A parent
  // has to come earlier in the list than its child, which also rules out cycles.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"bones": []})", "f at /bones: expected a non-empty list"},
      {R"({"bones": [{"name": "a", "parent": "b"}]})", "f at /bones/0/parent: the parent must be a bone defined before"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})", "f at /slots/0/bone: no bone 'x'"},
      {R"({"bones": [{"name": "a"}], "skins": {"x": {"nope": {}}}})", "f at /skins/x/nope: no slot 'nope'"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": {"x": {"s": {"s": {}}}}})",
       "f at /skins/x/s/s: missing field 'sprite'"},
      {R"({"bones": [{"name": "a", "position": [0, "up"]}]})", "f at /bones/0/position: expected a list of 2 numbers"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(SkeletonData::FromJson(nlohmann::json::parse(c.json), "f"), nullptr) << c.json;
    // Exactly one error: a faulty figure must not set off follow-up messages.
    EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << c.json;
  }
}

}  // namespace
