/*
 * Posts random values to three boards, then runs two things side by side: a coroutine that opens
 * the boards screen and logs its lines, and a callback chain that stores an avatar and asks for it
 * back. The two meet in _pictureAnswered, which the chain sets at its end or at a reported
 * failure; the coroutine quits the run once it is set.
 */
#include "app/demos/BoardsDemoScene.h"

#include "online/leaderboards/LeaderBoardController.h"
#include "online/screens/LeaderboardScreen.h"
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"
#include "platform/render/PixelImage.h"

using namespace engine;

namespace {

// A picture of the run's own colour, as the player's games-service avatar.
std::string DemoPicture() {
  PixelImage image;
  image.width = image.height = 64;
  // Four bytes a pixel, 16384 in all. Blue is fixed at 120 and alpha is opaque, so red and green
  // tell the pictures apart.
  image.rgba.resize(64 * 64 * 4);
  const uint8_t r = uint8_t(Random::Range(40, 250)), g = uint8_t(Random::Range(40, 250));
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = r;
    image.rgba[i + 1] = g;
    image.rgba[i + 2] = 120;
    image.rgba[i + 3] = 255;
  }
  return EncodePng(image);
}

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
    // The answer to this is awaited further down, after the screen's lines have been logged.
    StorePicture(boards);
    boards.ShowLeaderBoard();
    // The instance is tested first because the screen may not exist yet; the wait has no time
    // limit of its own.
    co_await WaitUntil([] { return LeaderboardScreen::Instance() && LeaderboardScreen::Instance()->shown(); });
    for (const std::string& line : LeaderboardScreen::Instance()->ShownLines()) Log::Info("Boards demo: " + line);
    co_await WaitUntil([this] { return _pictureAnswered; });
    Application::Quit();
  }

  // Signs in (or waits for the sign-in under way), uploads the avatar, makes it
  // the games-service picture and asks for it the way the account does; the
  // answer is logged.
  void StorePicture(LeaderBoardController& boards) {
    // The callbacks hold this Ref instead of the bare pointer and test it at each step, since the
    // component may be destroyed while an answer is on its way.
    Ref<BoardsDemo> self(this);
    boards.Authentication([self](bool signedIn) {
      if (!self.Get()) return;
      if (!signedIn) return self->Answered("Boards demo: not signed in, no picture");
      BackendClient* client = LeaderBoardController::Instance().client();
      // The path needs the signed-in user's id, so it can't be formed before authentication
      // succeeds. The same path is later set as the picture address.
      const std::string path = "usersAvatar/" + client->CurrentUser().uid + ".jpg";
      client->PutFile(path, DemoPicture(), [self, path](BackendResult r, std::string) {
        if (!self.Get()) return;
        if (!r.ok()) return self->Answered("Boards demo: the picture was not stored: " + r.message);
        BackendClient* c = LeaderBoardController::Instance().client();
        c->GetGamesPlayer([self, path](BackendResult, std::string name, std::string) {
          if (!self.Get()) return;
          LeaderBoardController::Instance().client()->SetGamesPlayer(name, path, [self](BackendResult set) {
            if (!self.Get()) return;
            if (!set.ok()) return self->Answered("Boards demo: the picture address was not set: " + set.message);
            LeaderBoardController::Instance().GetImageForServer(
                [self](const std::string& name, LeaderBoardController::Texture picture) {
                  if (!self.Get()) return;
                  self->Answered(picture ? Format("Boards demo: {0}'s picture, {1}x{2}", name, picture->width,
                                                  picture->height)
                                         : std::string("Boards demo: no picture came"));
                });
          });
        });
      });
    });
  }

  // Called for success and failure alike, so a failed step still lets Open reach Quit.
  void Answered(const std::string& line) {
    Log::Info(line);
    _pictureAnswered = true;
  }

  bool _pictureAnswered = false;
};

}  // namespace

void RegisterBoardsDemoScene() {
  SceneRegistry::Register("boards-demo", [] {
    if (!SceneManager::BuildSceneFile("Main")) return false;
    GameObject::Create("BoardsDemo")->AddComponent<BoardsDemo>();
    return true;
  });
}
