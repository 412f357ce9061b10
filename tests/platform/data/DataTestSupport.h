/*
 * Gives the data tests two component types, two plain records and a fixture that runs a headless
 * engine on the test assets. Each type lists its bound members in a static Describe, while Awake
 * and the area setter note the state they find, so a test can check the order of loading steps
 * afterwards. The fixture builds the engine first and then registers both components, which has to
 * happen before a prefab or scene naming them is loaded.
 */
#pragma once
// Components and records the data tests read from tests/fixtures/data.
#include <string>
#include <vector>

#include "fixtures/TestSupport.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Prefab.h"
#include "platform/data/Resources.h"

namespace data_test {

struct Tint {
  float r = 0, g = 0, b = 0, a = 1;
};
enum class Direction { Left = 0, Right = 1, Variable = 2 };

class TestPiece : public engine::Component {
 public:
  void Awake() override {
    ++awakes;
    // Noted here because a reference filled in after Awake would look the same to a test that
    // reads owner later.
    ownerSetAtAwake = bool(owner);
  }
  void OnApplicationPause(bool paused) override { pauses += paused ? 1 : 0; }
  void OnApplicationQuit() override { ++quits; }
  engine::Ref<engine::GameObject> owner;
  int awakes = 0;
  int pauses = 0;
  int quits = 0;
  bool ownerSetAtAwake = false;
  static void Describe(engine::Fields<TestPiece>& f) { f.Field("owner", &TestPiece::owner); }
};

class TestHolder : public engine::Component {
 public:
  // Keeps the count found at wake-up; the default of -1 tells "Awake has not run" from "woke with
  // count 0".
  void Awake() override { countAtAwake = count; }
  int count = 0;
  float speed = 0;
  bool spin = false;
  std::string label;
  engine::Vector2 offset{0.0f};
  Tint tint;
  Direction direction = Direction::Left;
  std::vector<int> steps;
  engine::Ref<engine::GameObject> target;
  engine::Ref<TestPiece> piece;
  std::vector<engine::Ref<engine::GameObject>> pieces;
  engine::AssetPath picture;
  engine::PrefabRef spawn;
  int countAtAwake = -1;
  // A property: its setter runs, after the fields bound before it.
  float area() const { return area_; }
  // Notes the count at the time of the call: with a file giving count 3, countAtSetArea is 3 if
  // count was set first and 0 if it was not.
  void SetArea(float value) {
    area_ = value;
    ++areaSets;
    countAtSetArea = count;
  }
  float area_ = 0;
  int areaSets = 0;
  int countAtSetArea = -1;
  // The order of binding matters: area comes last, so its setter sees the loaded count. Moving it
  // before count would break the prefab test.
  static void Describe(engine::Fields<TestHolder>& f) {
    f.Field("count", &TestHolder::count)
        .Field("speed", &TestHolder::speed)
        .Field("spin", &TestHolder::spin)
        .Field("label", &TestHolder::label)
        .Field("offset", &TestHolder::offset)
        .Field("tint", &TestHolder::tint)
        .Field("direction", &TestHolder::direction)
        .Field("steps", &TestHolder::steps)
        .Field("target", &TestHolder::target)
        .Field("piece", &TestHolder::piece)
        .Field("pieces", &TestHolder::pieces)
        .Field("picture", &TestHolder::picture)
        .Field("spawn", &TestHolder::spawn)
        .Property("area", &TestHolder::area, &TestHolder::SetArea);
  }
};

struct Dish {
  std::string name;
  int price = 0;
  bool spicy = false;
  static void Describe(engine::Fields<Dish>& f) {
    f.Required("name", &Dish::name).Required("price", &Dish::price).Field("spicy", &Dish::spicy);
  }
};
struct Menu {
  std::string title;
  std::vector<Dish> dishes;
  static void Describe(engine::Fields<Menu>& f) { f.Required("title", &Menu::title).Required("dishes", &Menu::dishes); }
};

// The strings are the type names that prefab and scene files use. This runs for each test built on
// the fixture, so the registry has to accept the same type again.
inline void RegisterTestComponents() {
  engine::ComponentRegistry::Register<TestPiece>("TestPiece");
  engine::ComponentRegistry::Register<TestHolder>("TestHolder");
}

inline engine::EngineOptions FixtureOptions() {
  engine::EngineOptions o;
  o.headless = true;
  o.seed = 12345;
  // TBM_TEST_FIXTURES must be a string literal, as it is joined to "/data" at compile time.
  o.assetsDir = TBM_TEST_FIXTURES "/data";
  return o;
}

// A headless engine reading its assets from tests/fixtures/data.
class DataTest : public ::testing::Test {
 protected:
  DataTest() : engine_(FixtureOptions()) { RegisterTestComponents(); }
  engine::Engine engine_;
};

}  // namespace data_test

// Text names for the enumerators; a new Direction value needs a pair here too.
template <>
struct engine::EnumNames<data_test::Direction> {
  static std::vector<std::pair<std::string, data_test::Direction>> Get() {
    return {{"Left", data_test::Direction::Left},
            {"Right", data_test::Direction::Right},
            {"Variable", data_test::Direction::Variable}};
  }
};
