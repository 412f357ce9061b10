#include "app/demos/BoardsDemoScene.h"

#include "online/leaderboards/LeaderBoardController.h"
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"

using namespace engine;

namespace {
class BoardsDemo : public Component {
 public:
  void Start() override { StartRoutine(Open()); }

 private:
  Routine Open() {
    LeaderBoardController& boards = LeaderBoardController::Instance();
    boards.SendScore(Random::Range(20, 900));
    boards.SendTopLevel(Random::Range(1, 40));
    boards.SendBossFight(Random::Range(0, 25));
    co_await WaitForSeconds(2.0f);
    boards.ShowLeaderBoard();
  }
};
}  // namespace

void RegisterBoardsDemoScene() {
  SceneRegistry::Register("boards-demo", [] {
    if (!SceneManager::BuildSceneFile("Main")) return false;
    GameObject::Create("BoardsDemo")->AddComponent<BoardsDemo>();
    return true;
  });
}
