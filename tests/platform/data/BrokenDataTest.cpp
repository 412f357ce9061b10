// Every loader reports a bad asset with its file, JSON path and reason, returns
// nothing, and the game goes on.
#include <gtest/gtest.h>

#include "DataTestSupport.h"

using namespace engine;
using namespace data_test;

namespace {

enum class Kind { Prefab, Scene, Catalogue };

struct BrokenCase {
  const char* label;
  Kind kind;
  const char* path;
  const char* message;  // the logged line: "file at /json/path: reason"
};

const BrokenCase kCases[] = {
    {"missing file", Kind::Prefab, "broken/Nope", "broken/Nope.json at /: missing file"},
    {"invalid JSON", Kind::Prefab, "broken/BadJson", "broken/BadJson.json at /: invalid JSON"},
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
     "broken/Dangling.json at /children/0/components/0/fields/target: dangling reference: no object 'Nowhere'"},
    {"reference to a component the object lacks", Kind::Prefab, "broken/MissingComponent",
     "broken/MissingComponent.json at /components/0/fields/piece: dangling reference: the object 'B' has no TestPiece"},
    {"reference cycle", Kind::Prefab, "broken/CycleA",
     "broken/CycleB.json at /children/0/prefab: reference cycle: broken/CycleA -> broken/CycleB -> broken/CycleA"},
    {"asset path leaving the assets", Kind::Prefab, "broken/EscapingAsset",
     "broken/EscapingAsset.json at /components/0/fields/picture: the asset path '../../secret.txt' leaves the assets"},
    {"missing asset", Kind::Prefab, "broken/MissingAsset",
     "broken/MissingAsset.json at /components/0/fields/picture: missing asset 'art/none.svg'"},
    {"layer out of range", Kind::Prefab, "broken/BadLayer", "broken/BadLayer.json at /layer: layers go from 0 to 31"},
    {"missing template", Kind::Prefab, "broken/MissingTemplate",
     "broken/MissingTemplate.json at /components/0/fields/spawn: the template 'broken/Nope' did not load"},
    {"scene without a list", Kind::Scene, "broken/SceneNotAList",
     "broken/SceneNotAList.json at /objects: expected a list of objects"},
    {"scene reference to nothing", Kind::Scene, "broken/SceneDangling",
     "broken/SceneDangling.json at /objects/0/components/0/fields/piece: dangling reference: no object 'A/B'"},
    {"missing catalogue", Kind::Catalogue, "catalogues/Nope", "catalogues/Nope.json at /: missing file"},
    {"catalogue without a field", Kind::Catalogue, "broken/MenuNoTitle",
     "broken/MenuNoTitle.json at /: missing field 'title'"},
    {"catalogue with a mistyped field", Kind::Catalogue, "broken/MenuWrongPrice",
     "broken/MenuWrongPrice.json at /dishes/1/price: expected a whole number"},
    {"catalogue of the wrong shape", Kind::Catalogue, "broken/MenuNotObject",
     "broken/MenuNotObject.json at /: expected an object"},
};

class BrokenDataTest : public DataTest, public ::testing::WithParamInterface<BrokenCase> {};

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
  }
  EXPECT_TRUE(empty);
  EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << "expected the line: " << c.message;
  // Nothing was built and the game goes on.
  EXPECT_EQ(engine_.ObjectCount(), 0u);
  engine_.RunFrames(2);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenDataTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(DataTest, ABrokenFileIsReportedOnceAndCopiesOfNothingAreRefused) {
  testing_support::LogCapture log;
  EXPECT_FALSE(Resources::Load<Prefab>("broken/WrongType"));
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
  EXPECT_EQ(Resources::Load<Menu>("catalogues/Menu"), menu) << "loaded once";
}

TEST(JsonUtilityTest, RecordsGoToJsonAndBack) {
  Menu m;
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
  untouched.title = "kept";
  EXPECT_FALSE(JsonUtility::FromJson("{\"title\": 5, \"dishes\": []}", untouched, "UnlockedLevels"));
  EXPECT_EQ(untouched.title, "kept");
  EXPECT_TRUE(log.Has("UnlockedLevels at /title: expected a string"));
  EXPECT_FALSE(JsonUtility::FromJson("not json", untouched));
}

}  // namespace
