// Every loader reports a bad asset with its file, JSON path and reason, returns
// nothing, and the game goes on.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/ParticleBurst.h"
#include "platform/animation/SkeletonData.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;
using namespace data_test;

namespace {

// Picks the loader in IsReportedAndGivesNothing. A new kind needs its own case there: without one,
// empty stays false and the test fails.
enum class Kind { Prefab, Scene, Catalogue, Clip, Controller, Figure, Particles, Picture };

struct BrokenCase {
  const char* label;
  Kind kind;
  // Written the way its loader takes it. Prefabs, scenes and catalogues are named without the
  // ending, which shows up in the message as ".json"; the other kinds are given the full file
  // name.
  const char* path;
  // Has to be the complete text, since the test compares whole lines with it. Pictures have a form
  // of their own, "Cannot load the picture 'path': reason", without a JSON path.
  const char* message;  // the logged line: "file at /json/path: reason"
  // Null when one file is at fault. The test checks for that before comparing, because a
  // std::string cannot be compared with a null pointer.
  const char* also = nullptr;  // the line of another file it names, when that one is broken too
};

// Positions in the JSON path count from 0, so /components/0 is the first component, while lines
// and columns in the reasons count from 1. Values such as 1e999 lie beyond the largest double,
// about 1.8e308, and are reported where they stand. When one file pulls in another, the faulty
// file has a line with the reason and the file that names it has a second one: the cycle is found
// in CycleB, which leads back to CycleA, and CycleA then reports that CycleB did not load.
const BrokenCase kCases[] = {
    {"missing file", Kind::Prefab, "broken/Nope", "broken/Nope.json at /: missing file"},
    {"invalid JSON", Kind::Prefab, "broken/BadJson",
     "broken/BadJson.json at /: invalid JSON at line 2, column 1: syntax error while parsing object key - unexpected "
     "end of input; expected string literal"},
    {"number too large for any double", Kind::Prefab, "broken/HugeNumber",
     "broken/HugeNumber.json at /components/0/fields/speed: number out of range at line 2, column 23: 1e999"},
    {"missing name", Kind::Prefab, "broken/NoName", "broken/NoName.json at /: missing field 'name'"},
    {"missing component type", Kind::Prefab, "broken/NoType",
     "broken/NoType.json at /components/0: missing field 'type'"},
    {"mistyped field", Kind::Prefab, "broken/WrongType",
     "broken/WrongType.json at /components/0/fields/count: expected a whole number"},
    {"unknown component", Kind::Prefab, "broken/UnknownComponent",
     "broken/UnknownComponent.json at /components/0/type: unknown component 'Ghost'"},
    {"unknown field", Kind::Prefab, "broken/UnknownField",
     "broken/UnknownField.json at /components/0/fields/colour: unknown field 'colour' of TestHolder"},
    {"dangling reference", Kind::Prefab, "broken/Dangling",
     "broken/Dangling.json at /children/0/components/0/fields/target: dangling reference: no object 'Nowhere' in this file"},
    {"reference to a component the object lacks", Kind::Prefab, "broken/MissingComponent",
     "broken/MissingComponent.json at /components/0/fields/piece: dangling reference: the object 'B' has no TestPiece"},
    {"reference cycle", Kind::Prefab, "broken/CycleA",
     "broken/CycleB.json at /children/0/prefab: reference cycle: broken/CycleA -> broken/CycleB -> broken/CycleA",
     "broken/CycleA.json at /children/0/prefab: the prefab 'broken/CycleB' did not load"},
    {"asset path leaving the assets", Kind::Prefab, "broken/EscapingAsset",
     "broken/EscapingAsset.json at /components/0/fields/picture: the asset path '../../secret.txt' leaves the assets folder"},
    {"layer out of range", Kind::Prefab, "broken/BadLayer", "broken/BadLayer.json at /layer: layers go from 0 to 31"},
    {"missing template", Kind::Prefab, "broken/MissingTemplate",
     "broken/MissingTemplate.json at /components/0/fields/spawn: the template 'broken/Nope' did not load",
     "broken/Nope.json at /: missing file"},
    {"scene without a list", Kind::Scene, "broken/SceneNotAList",
     "broken/SceneNotAList.json at /objects: expected a list of objects"},
    {"scene reference to nothing", Kind::Scene, "broken/SceneDangling",
     "broken/SceneDangling.json at /objects/0/components/0/fields/piece: dangling reference: no object 'A/B' in this file"},
    {"missing catalogue", Kind::Catalogue, "catalogues/Nope", "catalogues/Nope.json at /: missing file"},
    {"catalogue without a field", Kind::Catalogue, "broken/MenuNoTitle",
     "broken/MenuNoTitle.json at /: missing field 'title'"},
    {"catalogue with a mistyped field", Kind::Catalogue, "broken/MenuWrongPrice",
     "broken/MenuWrongPrice.json at /dishes/1/price: expected a whole number"},
    {"catalogue of the wrong shape", Kind::Catalogue, "broken/MenuNotObject",
     "broken/MenuNotObject.json at /: expected an object"},
    {"catalogue with a number too large", Kind::Catalogue, "broken/MenuHugeNumber",
     "broken/MenuHugeNumber.json at /dishes/1/price: number out of range at line 1, column 84: -1e999"},
    {"clip with a number too large", Kind::Clip, "broken/ClipHugeNumber.json",
     "broken/ClipHugeNumber.json at /tracks/0/keys/1/v: number out of range at line 2, column 46: 1e999"},
    {"clip with a mistyped key", Kind::Clip, "broken/ClipWrongValue.json",
     "broken/ClipWrongValue.json at /tracks/0/keys/0/v: expected a number"},
    {"clip at an absolute path", Kind::Clip, "/etc/passwd",
     "/etc/passwd at /: the path '/etc/passwd' leaves the assets folder or is empty"},
    {"clip leaving the assets", Kind::Clip, "../secret.json",
     "../secret.json at /: the path '../secret.json' leaves the assets folder or is empty"},
    {"missing clip", Kind::Clip, "broken/NoClip.json", "broken/NoClip.json at /: missing file"},
    {"controller state without its clip", Kind::Controller, "broken/ControllerNoClip.json",
     "broken/ControllerNoClip.json at /states/0/clip: no clip 'Idle' in \"clips\""},
    {"controller naming a broken clip file", Kind::Controller, "broken/ControllerBadClipFile.json",
     "broken/ControllerBadClipFile.json at /clips/Wave: the clip 'broken/ClipWrongValue.json' did not load",
     "broken/ClipWrongValue.json at /tracks/0/keys/0/v: expected a number"},
    {"controller naming a clip at an absolute path", Kind::Controller, "broken/ControllerAbsoluteClip.json",
     "broken/ControllerAbsoluteClip.json at /clips/Wave: the clip '/etc/passwd' did not load",
     "/etc/passwd at /: the path '/etc/passwd' leaves the assets folder or is empty"},
    {"controller at an absolute path", Kind::Controller, "/tmp/controller.json",
     "/tmp/controller.json at /: the path '/tmp/controller.json' leaves the assets folder or is empty"},
    {"figure with a mistyped scale", Kind::Figure, "broken/FigureBadScale.json",
     "broken/FigureBadScale.json at /bones/1/scale: expected a list of 2 numbers"},
    {"figure cut short", Kind::Figure, "broken/FigureCutShort.json",
     "broken/FigureCutShort.json at /slots/0: invalid JSON at line 1, column 71: syntax error while parsing object - "
     "unexpected end of input; expected '}'"},
    {"figure at an absolute path", Kind::Figure, "/work/figure.json",
     "/work/figure.json at /: the path '/work/figure.json' leaves the assets folder or is empty"},
    {"particles with a number too large", Kind::Particles, "broken/ParticlesHugeNumber.json",
     "broken/ParticlesHugeNumber.json at /lifetime/1: number out of range at line 1, column 50: 1e400"},
    {"particles with a range backwards", Kind::Particles, "broken/ParticlesBackwards.json",
     "broken/ParticlesBackwards.json at /angle: min is above max"},
    {"particles at an absolute path", Kind::Particles, "/dev/zero",
     "/dev/zero at /: the path '/dev/zero' leaves the assets folder or is empty"},
    {"picture declaring entities", Kind::Picture, "broken/Entities.svg",
     "Cannot load the picture 'broken/Entities.svg': the SVG declares entities, which are refused"},
    {"picture with an entity loop", Kind::Picture, "broken/EntityLoop.svg",
     "Cannot load the picture 'broken/EntityLoop.svg': the SVG declares entities, which are refused"},
    {"picture in another encoding", Kind::Picture, "broken/OtherEncoding.svg",
     "Cannot load the picture 'broken/OtherEncoding.svg': the SVG is not UTF-8 text"},
    {"missing picture", Kind::Picture, "art/none.svg", "Cannot load the picture 'art/none.svg': no such file"},
};

// Adds the case parameter to DataTest in a class of its own, so the TEST_F tests further down can
// use DataTest without one.
class BrokenDataTest : public DataTest, public ::testing::WithParamInterface<BrokenCase> {};

// Runs one case through its loader and checks that the result is empty, that the expected line is
// logged exactly once with no unexpected error beside it, and that no object is left behind while
// the engine can still run frames.
TEST_P(BrokenDataTest, IsReportedAndGivesNothing) {
  const BrokenCase& c = GetParam();
  testing_support::LogCapture log;
  bool empty = false;
  switch (c.kind) {
    case Kind::Prefab:
      empty = Resources::Load<Prefab>(c.path) == nullptr;
      break;
    case Kind::Scene:
      empty = Prefab::LoadScene(c.path) == nullptr;
      break;
    case Kind::Catalogue:
      empty = Resources::Load<Menu>(c.path) == nullptr;
      break;
    case Kind::Clip:
      empty = AnimationClip::Load(c.path) == nullptr;
      break;
    case Kind::Controller:
      empty = AnimatorController::Load(c.path) == nullptr;
      break;
    case Kind::Figure:
      empty = SkeletonData::Load(c.path) == nullptr;
      break;
    case Kind::Particles:
      empty = !ParticleTemplate::Load(c.path).has_value();
      break;
    case Kind::Picture: {
      // Drawn as the stand-in for a picture that did not load.
      auto* sprite = GameObject::Create("picture")->AddComponent<SpriteRenderer>();
      // No loader is called directly for a picture: it is loaded by way of a sprite, and failure
      // shows as loaded() being false after a frame.
      sprite->SetSprite(c.path);
      engine_.RunFrames(1);
      empty = !sprite->loaded();
      // The object was given no position, and the pixel is read in the middle of the design area,
      // where it is expected to show. Any colour but the background proves that something was
      // drawn.
      Color shown = RenderSystem::Current().PixelAt(RenderSystem::kDesignWidth / 2, RenderSystem::kDesignHeight / 2);
      EXPECT_NE(shown, RenderSystem::Current().backgroundColor) << "the stand-in shows";
      // Removed at once, since the object count below has to be 0 for this kind too.
      engine_.DestroyImmediate(&sprite->gameObject());
      break;
    }
  }
  EXPECT_TRUE(empty);
  EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << "expected the line: " << c.message;
  // Every other error line fails the case, apart from the one in also. Lines of other levels are
  // let through.
  for (const auto& line : log.lines())
    if (line.level == LogLevel::Error && line.text != c.message && (!c.also || line.text != c.also))
      ADD_FAILURE() << "also logged: " << line.text;
  // Nothing was built and the game goes on.
  EXPECT_EQ(engine_.ObjectCount(), 0u);
  engine_.RunFrames(2);
}

// LabelName makes the test names from the cases. GoogleTest needs them to be unique, so two labels
// must not come out the same.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenDataTest, ::testing::ValuesIn(kCases),
                         testing_support::LabelName);

TEST_F(DataTest, AMissingPictureIsNamedOnceAndWhatNamesItIsStillMade) {
  // Like a damaged picture: the object is made and shows the stand-in.
  testing_support::LogCapture log;
  // The prefab still loads; only the picture it names is absent, which is worth a warning and not
  // an error.
  EXPECT_TRUE(Resources::Load<Prefab>("broken/MissingAsset"));
  EXPECT_TRUE(Resources::Load<Prefab>("broken/MissingAssetAgain"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "broken/MissingAsset.json at /components/0/fields/picture: missing asset "
                                         "'art/none.svg': a stand-in is shown (a sound stays silent)"),
            1);
  // Counts by part of the text and without asking for a level, so a second warning about the
  // picture, from the other prefab, would raise it to 2.
  EXPECT_EQ(log.Count("missing asset"), 1) << "named once per run";
  for (const auto& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(DataTest, ABrokenFileIsReportedOnceAndCopiesOfNothingAreRefused) {
  testing_support::LogCapture log;
  EXPECT_FALSE(Resources::Load<Prefab>("broken/WrongType"));
  // The failure is remembered: the second load gives nothing again but adds no line, so the count
  // stays 1.
  EXPECT_FALSE(Resources::Load<Prefab>("broken/WrongType"));
  EXPECT_EQ(log.Count("expected a whole number"), 1);
  EXPECT_EQ(Instantiate(PrefabRef()), nullptr);
  EXPECT_TRUE(log.Has("Instantiate was given no prefab"));
}

TEST_F(DataTest, CataloguesLoadIntoRecordsAndAreKept) {
  auto menu = Resources::Load<Menu>("catalogues/Menu");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->title, "Lunch");
  ASSERT_EQ(menu->dishes.size(), 2u);
  EXPECT_EQ(menu->dishes[1].name, "Curry");
  EXPECT_EQ(menu->dishes[1].price, 7);
  EXPECT_TRUE(menu->dishes[1].spicy);
  EXPECT_FALSE(menu->dishes[0].spicy);
  // Compares the pointers, not the contents: the second load has to hand back the same record.
  EXPECT_EQ(Resources::Load<Menu>("catalogues/Menu"), menu) << "loaded once";
}

TEST(JsonUtilityTest, RecordsGoToJsonAndBack) {
  Menu m;
  // The quotes inside the title have to be escaped on the way out and restored on the way in.
  m.title = "Tea \"time\"";
  m.dishes = {{"Scone", 2, false}, {"Chili", 4, true}};
  std::string text = JsonUtility::ToJson(m);
  Menu back;
  ASSERT_TRUE(JsonUtility::FromJson(text, back));
  EXPECT_EQ(back.title, m.title);
  ASSERT_EQ(back.dishes.size(), 2u);
  EXPECT_EQ(back.dishes[1].name, "Chili");
  EXPECT_TRUE(back.dishes[1].spicy);

  testing_support::LogCapture log;
  Menu untouched;
  // Set to something other than the default, so that a failed read that wrote into the record
  // would be seen.
  untouched.title = "kept";
  // The third argument takes the place of the file name in the logged line.
  EXPECT_FALSE(JsonUtility::FromJson("{\"title\": 5, \"dishes\": []}", untouched, "UnlockedLevels"));
  EXPECT_EQ(untouched.title, "kept");
  EXPECT_TRUE(log.Has("UnlockedLevels at /title: expected a string"));
  EXPECT_FALSE(JsonUtility::FromJson("not json", untouched));
  // The title is valid and comes before the bad number, yet it must not reach the record: a read
  // either succeeds as a whole or changes nothing. The text up to and including the opening
  // bracket takes 26 characters, so 1e999 starts at column 27.
  EXPECT_FALSE(JsonUtility::FromJson("{\"title\": \"T\", \"dishes\": [1e999]}", untouched, "UnlockedLevels"));
  EXPECT_TRUE(log.Has("UnlockedLevels at /dishes/0: number out of range at line 1, column 27: 1e999"));
  EXPECT_EQ(untouched.title, "kept");
}

}  // namespace
