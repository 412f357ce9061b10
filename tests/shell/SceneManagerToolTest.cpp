// Entering the network scene: the load, then the wait for its match maker, then the play.
#include "fixtures/GameFixture.h"
#include "multiplayer/MatchMaker.h"
#include "online/account/AccountSession.h"
#include "platform/data/SceneManager.h"
#include "platform/device/Device.h"
#include "shell/scenes/SceneManagerTool.h"
#include "shell/screens/ScreenManager.h"

using namespace engine;

namespace {

// Plays the online services and the match maker with small recording components, so that the scene
// tool's whole sequence can be watched. A play first passes the connection checks, may stop the
// listening for challenges, loads the network scene, and then waits until some component provides
// a MatchMaker. Only then is the matching start method called, once. The tests create that match
// maker late on purpose, to hold the tool in its waiting state.
class Online : public Component, public OnlinePlay, public AccountSession {
 public:
  int stoppedListening = 0;
  void Awake() override {
    Provided<OnlinePlay>::Provide(*this, this);
    Provided<AccountSession>::Provide(*this, this);
  }
  bool CanPlayOnline() override { return true; }
  void StopChallengeEventListening() override { ++stoppedListening; }
};

// Records which start method was called, in order. It provides itself in Awake, so adding the
// component is the very event that ends the tool's wait.
class Maker : public Component, public MatchMaker {
 public:
  std::vector<std::string> calls;
  void Awake() override { Provided<MatchMaker>::Provide(*this, this); }
  void StartRandomMatch() override { calls.push_back("random"); }
  void StartBotMatch() override { calls.push_back("bot"); }
  void ShowFriendChallangeView() override { calls.push_back("friend"); }
};

class SceneManagerToolTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    LoadMain();
    GameObject* o = GameObject::Create("Online");
    // The tests replace the scene several times. Without this the object would go with the first
    // one, taking both services along and leaving the online pointer dangling.
    DontDestroyOnLoad(*o);
    online = o->AddComponent<Online>();
  }
  Online* online = nullptr;
};

TEST_F(SceneManagerToolTest, EachPlayLoadsTheNetworkSceneWaitsForItsMatchMakerThenStarts) {
  struct Case {
    void (ScreneTools::SceneManagerTool::*play)();
    const char* call;
    int stops;  // a friend match keeps answering challenges
  } cases[] = {{&ScreneTools::SceneManagerTool::PlayRandomMatch, "random", 1},
               {&ScreneTools::SceneManagerTool::PlayBotMatch, "bot", 1},
               {&ScreneTools::SceneManagerTool::PlayFriendMatch, "friend", 0}};
  for (const Case& c : cases) {
    // The previous case ended in the network scene, so each one goes back to the main scene first.
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    Frames(1);
    // The same Online object serves all three cases, so its count must start again from zero.
    online->stoppedListening = 0;
    auto& tool = ScreneTools::SceneManagerTool::Instance();
    (tool.*c.play)();
    EXPECT_EQ(online->stoppedListening, c.stops) << c.call;
    ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "NetworkScene"; }, 300)) << c.call;
    // The scene is there but its match maker is not: the play waits, however long.
    Frames(60);
    EXPECT_TRUE(tool.loading());
    (tool.*c.play)();  // a second press while waiting changes nothing
    Maker* maker = GameObject::Create("RandomMatchMaker")->AddComponent<Maker>();
    Frames(2);
    // Exactly one entry, although play was called twice: the second press neither queued another
    // start nor replaced the first.
    EXPECT_EQ(maker->calls, std::vector<std::string>{c.call});
    EXPECT_FALSE(tool.loading());
  }
}

TEST_F(SceneManagerToolTest, OfflineThePlaysShowTheNoConnectionPopupAndStay) {
  Device::SetNetworkReachable(false);
  ScreneTools::SceneManagerTool::Instance().PlayBotMatch();
  Frames(30);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
  // CanPlayOnline() says yes here, so the missing network alone stops the play. Zero shows that
  // this is decided before the listening for challenges is stopped.
  EXPECT_EQ(online->stoppedListening, 0);
  EXPECT_TRUE(ScreenManager::Instance()->noInternetConnectionPopup->activeSelf());
  // Reachability is set on the Device class, not on an object of this test, so it is put back. The
  // checks above are EXPECTs, which let the test get here even when one fails.
  Device::SetNetworkReachable(true);
}

}  // namespace
