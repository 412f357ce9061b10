/*
 * Loads scenes from files and from code, over several frames or at once, and checks what is alive
 * before, during and after. An asynchronous load returns an operation that moves on as the engine
 * runs frames: the new objects are built out of sight, then replace the old scene, and the
 * completion callback runs. If a load fails, the current scene stays and the operation ends
 * without success. The last test starts the game program itself with a scene name.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "DataTestSupport.h"
#include "fixtures/RunProgram.h"
#include "platform/core/SceneRegistry.h"
#include "platform/data/SceneManager.h"

using namespace engine;
using namespace data_test;

namespace {

// Adds engine systems from Awake, as components that open the stored settings or
// resources do, while the scene loader's own system hook is running.
class TestSystemMaker : public Component {
 public:
  struct Marker : EngineSystem {};
  void Awake() override {
    // Repeated so that a list of systems that grows with the calls would probably have to move its
    // storage while the loader's hook is running. A single call might fit into spare room and show
    // nothing.
    for (int i = 0; i < 16; ++i) Engine::Current().AddSystem<Marker>();
  }
};

class SceneManagerTest : public DataTest {
 protected:
  SceneManagerTest() {
    // Two objects a frame stretch a small scene over several frames, so the steps in between can
    // be observed.
    SceneManager::SetObjectsPerFrame(2);
    ComponentRegistry::Register<TestSystemMaker>("TestSystemMaker");
  }
  // The setting is static and outlives the fixture, so it is put back for the tests that follow.
  ~SceneManagerTest() override { SceneManager::SetObjectsPerFrame(32); }
};

TEST_F(SceneManagerTest, AsyncLoadRisesOverFramesAndKeepsSurvivors) {
  GameObject* keeper = GameObject::Create("Keeper");
  keeper->AddComponent<TestPiece>();
  DontDestroyOnLoad(*keeper);
  // Held as Ref because both objects are destroyed by the load, and the test asks afterwards
  // whether they are gone.
  Ref<GameObject> old = GameObject::Create("OldScenery");
  Ref<GameObject> oldChild = GameObject::Create("Bush", &old->transform());

  auto op = SceneManager::LoadSceneAsync("Kitchen");
  ASSERT_TRUE(op);
  int completions = 0;
  op->OnCompleted([&](AsyncOperation& done) {
    ++completions;
    EXPECT_TRUE(done.succeeded());
    // The new scene is awake when the completion runs.
    EXPECT_NE(engine_.Find("Shelf/Jar"), nullptr);
  });
  // The first entry is taken before any frame has run, so five entries mean at least four frames
  // of loading.
  std::vector<float> progress{op->progress()};
  // Stops after 20 frames, so a load that does not finish fails the assertion below instead of
  // hanging the test.
  for (int i = 0; i < 20 && !op->isDone(); ++i) {
    engine_.Frame();
    progress.push_back(op->progress());
    if (!op->isDone()) {
      EXPECT_TRUE(old) << "the old scene stays until the new one is ready";
      EXPECT_EQ(engine_.Find("Table"), nullptr) << "half-built objects stay out of sight";
    }
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_GE(progress.size(), 5u) << "built over several frames";
  // Strictly rising: a frame in which the load made no progress fails as well.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << "at frame " << i;
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(completions, 1);

  EXPECT_FALSE(old);
  EXPECT_FALSE(oldChild);
  EXPECT_EQ(engine_.Find("Keeper"), keeper);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Kitchen");

  GameObject* table = engine_.Find("Table");
  ASSERT_NE(table, nullptr);
  // The table refers to an object under another root, so references are resolved across the whole
  // scene.
  EXPECT_EQ(table->GetComponent<TestHolder>()->target.Get(), engine_.Find("Shelf/Jar"));
  GameObject* floor = engine_.Find("Floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->GetComponent<TestPiece>()->owner.Get(), floor);
  EXPECT_EQ(floor->GetComponent<TestPiece>()->awakes, 1);
  EXPECT_EQ(engine_.Find("Lamp"), nullptr) << "inactive in its file";
  // Passing true includes inactive objects, which is how Lamp is counted here although Find does
  // not return it.
  EXPECT_EQ(engine_.FindObjectsOfType<TestPiece>(true).size(), 4u);  // Keeper, Jar, Lamp, Floor

  // Pause and quit reach the components of the new scene and the survivors.
  engine_.SetApplicationPaused(true);
  engine_.NotifyQuit();
  // Lamp is left out because Find gives null for it, and the result is used unchecked.
  for (const char* name : {"Keeper", "Shelf/Jar", "Floor"}) {
    auto* piece = engine_.Find(name)->GetComponent<TestPiece>();
    EXPECT_EQ(piece->pauses, 1) << name;
    EXPECT_EQ(piece->quits, 1) << name;
  }
}

TEST_F(SceneManagerTest, ABrokenSceneLeavesTheOldOneAndReportsFailure) {
  Ref<GameObject> old = GameObject::Create("Old");
  testing_support::LogCapture log;
  // An unknown name is refused at once with null, while a known scene with a bad file gives an
  // operation that ends without success.
  EXPECT_EQ(SceneManager::LoadSceneAsync("NoSuchScene"), nullptr);
  EXPECT_TRUE(log.Has("Scene 'NoSuchScene' is not known"));
  auto op = SceneManager::LoadSceneAsync("BrokenPantry");
  ASSERT_TRUE(op);
  engine_.RunFrames(3);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->succeeded());
  EXPECT_TRUE(old);
  EXPECT_EQ(engine_.Find("Pantry"), nullptr);
  EXPECT_TRUE(log.Has("scenes/BrokenPantry.json at /objects/0/components/0/type: unknown component 'Ghost'"));
  EXPECT_TRUE(log.Has("Scene 'BrokenPantry' could not be loaded; the current scene stays"));
}

TEST_F(SceneManagerTest, ComponentsWakingAtTheEndOfALoadMayAddSystems) {
  auto op = SceneManager::LoadSceneAsync("Busy");
  ASSERT_TRUE(op);
  engine_.RunFrames(4);
  EXPECT_TRUE(op->succeeded());
  EXPECT_NE(engine_.GetSystem<TestSystemMaker::Marker>(), nullptr);
}

TEST_F(SceneManagerTest, SceneFilesLoadByNameThroughTheRegistry) {
  // Makes the scene files in this folder known to SceneRegistry under their names, which the Load
  // call below relies on.
  SceneManager::RegisterSceneFiles(TBM_TEST_FIXTURES "/data");
  EXPECT_TRUE(SceneRegistry::Has("Kitchen"));
  Ref<GameObject> old = GameObject::Create("Old");
  ASSERT_TRUE(SceneRegistry::Load("Kitchen"));
  // No frame has run since the load, so this way of loading replaces the old scene before it
  // returns.
  EXPECT_FALSE(old);
  GameObject* table = engine_.Find("Table");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetComponent<TestHolder>()->target.Get(), engine_.Find("Shelf/Jar"));
  EXPECT_EQ(engine_.ObjectCount(), 9u);

  // Loading it again replaces it.
  ASSERT_TRUE(SceneManager::LoadScene("Kitchen"));
  engine_.Frame();
  // Had the first Kitchen stayed alive next to the second, this would be 18.
  EXPECT_EQ(engine_.ObjectCount(), 9u);
}

TEST_F(SceneManagerTest, ScenesBuiltByCodeLoadAsynchronouslyToo) {
  // The builder returns true for success. It captures nothing, so it may stay registered after
  // this test ends.
  SceneRegistry::Register("Coded", [] {
    GameObject::Create("FromCode");
    return true;
  });
  auto op = SceneManager::LoadSceneAsync("Coded");
  ASSERT_TRUE(op);
  engine_.RunFrames(3);
  ASSERT_TRUE(op->isDone());
  EXPECT_TRUE(op->succeeded());
  EXPECT_NE(engine_.Find("FromCode"), nullptr);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Coded");
}

TEST(GameSceneTest, TheGameOpensAJsonSceneFromItsAssetsByName) {
  // The process id keeps the data folders of test runs going on side by side apart.
  auto dataDir = std::filesystem::temp_directory_path() / ("tbm-scene-cli-" + std::to_string(getpid()));
  auto run = testing_support::RunProgram(TBM_GAME_BINARY,
                        {"--headless", "--scene", "Sample", "--frames", "2", "--data-dir", dataDir.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The count of objects shows that the scene was really opened; an exit code of 0 alone would
  // not.
  EXPECT_NE(run.output.find("Ran 2 frames, 4 objects alive"), std::string::npos) << run.output;
  std::filesystem::remove_all(dataDir);
}

}  // namespace
