// The popups as the player meets them: shown, then closed by a tap on their button.
#include "fixtures/GameFixture.h"
#include "online/popups/MessagePopups.h"
#include "platform/data/SceneManager.h"
#include "platform/ui/UI.h"
#include "shell/scenes/SceneManagerTool.h"
#include "shell/screens/HomeScreen.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/popups/NoInternetConnectionPopup.h"
#include "shell/screens/popups/PopupsManager.h"

using namespace engine;

namespace {

// Drives the popups through the loaded main scene by tapping real buttons and then looking at
// which objects are active. The popups manager shows message popups and runs countdowns, the
// screen manager holds the home screen and the no-connection popup, and the scene tool decides
// whether an online play may start. Each of them is reached through its instance, so SetUp loads
// the main scene before a test asks for one. Time passes only through Frames(), which makes the
// waits and countdowns exact.
class PopupsTest : public testing_support::GameTest {
 protected:
  void SetUp() override { LoadMain(); }
  Popups::PopupsManager& popups() { return *Popups::PopupsManager::Instance(); }
};

TEST_F(PopupsTest, AMessagePopupShowsItsTextAndItsButtonRunsTheActionOnceAndClosesIt) {
  testing_support::LogCapture log;
  int accepted = 0;
  Popups::BasePopup* closedWith = nullptr;
  Popups::BasePopup* shown =
      popups().ShowMessagePopup("User decline you request", [&](Popups::BasePopup*) { ++accepted; });
  ASSERT_NE(shown, nullptr);
  // The close callback is attached after the popup is already showing. It receives the popup being
  // closed, which lets the test compare it with the one returned above.
  shown->InitPopup([&](Popups::BasePopup* p) { closedWith = p; });
  auto* message = popups()._messagePopup.Get();
  EXPECT_TRUE(message->gameObject().activeInHierarchy());
  EXPECT_EQ(message->_messageText->text, "User decline you request");
  EXPECT_TRUE(log.Has("Show"));
  EXPECT_TRUE(log.Has("MessagePopup"));  // the popup's object name, as it shows

  Frames(1);
  TapOn(*message->acceptButton());
  // One tap has to do both jobs: run the action given to ShowMessagePopup and report the close
  // through InitPopup's callback.
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(closedWith, shown);
  EXPECT_FALSE(message->gameObject().activeInHierarchy());
  // A tap where the button was does nothing more.
  TapOn(*message->acceptButton());
  EXPECT_EQ(accepted, 1);
}

TEST_F(PopupsTest, WithoutAnActionTheButtonOnlyClosesIt) {
  popups().ShowMessagePopup("You succeed login in facebook", nullptr);
  auto* message = popups()._messagePopup.Get();
  Frames(1);
  TapOn(*message->acceptButton());
  EXPECT_FALSE(message->gameObject().activeInHierarchy());
}

TEST_F(PopupsTest, OnlineLogicReachesTheMessagePopupThroughItsService) {
  bool accepted = false;
  // The caller knows just the service type, and its action takes no popup argument. The text still
  // lands in the same _messagePopup that the manager uses directly.
  Provided<MessagePopups>::Get().ShowMessage("Hello", [&] { accepted = true; });
  auto* message = popups()._messagePopup.Get();
  EXPECT_EQ(message->_messageText->text, "Hello");
  Frames(1);
  TapOn(*message->acceptButton());
  EXPECT_TRUE(accepted);
}

TEST_F(PopupsTest, TheTopPopupTakesTheTapAndTheScreenBelowGetsNothing) {
  Frames(35);  // the home screen is up
  auto* home = ScreenManager::Instance()->homeScreen->GetComponent<HomeScreen>();
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(home->gameObject().activeInHierarchy());
  popups().ShowMessagePopup("Over the home screen", nullptr);
  Frames(1);
  // The play button lies under the dimmed backdrop: a tap there starts no level.
  TapOn(*home->playButton.Get());
  // A play tap that got through would have left the home screen. The popup staying up also shows
  // that a tap outside its button does not close it.
  EXPECT_TRUE(home->gameObject().activeInHierarchy());
  EXPECT_TRUE(popups()._messagePopup->gameObject().activeInHierarchy());
}

TEST_F(PopupsTest, AnOnlinePlayWithoutMultiplayerShowsTheNoConnectionPopupAndStaysInTheMainScene) {
  testing_support::LogCapture log;
  Frames(35);
  auto* home = ScreenManager::Instance()->homeScreen->GetComponent<HomeScreen>();
  ASSERT_NE(home, nullptr);
  GameObject* popup = ScreenManager::Instance()->noInternetConnectionPopup.Get();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->activeInHierarchy());

  // Each round ends by closing the popup with its own button, so the second round again proves
  // that the press brought it up.
  for (ui::Button* play : {home->randomMatchButton.Get(), home->botMatchButton.Get()}) {
    TapOn(*play);
    EXPECT_TRUE(popup->activeInHierarchy());
    auto* panel = popup->GetComponent<NoInternetConnectionPopup>();
    EXPECT_EQ(panel->messageText()->text, "No Internet Connection!");
    // Half a second of frames gives a wrongly started scene load time to show itself before the
    // scene name and the loading flag are checked.
    Frames(30);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
    EXPECT_FALSE(ScreneTools::SceneManagerTool::Instance().loading());
    TapOn(*panel->okButton());
    EXPECT_FALSE(popup->activeInHierarchy());
  }
  // One log line for each of the two presses. The count is read before the friend match below,
  // which shows the popup a third time.
  EXPECT_EQ(log.Count("No Internet Connection!"), 2);
  ScreneTools::SceneManagerTool::Instance().PlayFriendMatch();
  EXPECT_TRUE(popup->activeInHierarchy());
}

TEST_F(PopupsTest, TheCountdownTicksEverySecondDownToZeroThenCompletes) {
  std::vector<int> ticks;
  int completedAfter = -1;
  // A count of 3 reports 2, 1 and 0, one per second; the starting 3 is not reported. Storing the
  // number of ticks at completion proves the order: 3 means completion came after the tick for 0.
  popups().WaitAndActivateAgain(3, [&](int t) { ticks.push_back(t); },
                                [&] { completedAfter = int(ticks.size()); });
  // At 60 frames a second, 59 frames stop just short of the first tick, 61 are just past it, and
  // 181 are just past the third.
  Frames(59);
  EXPECT_TRUE(ticks.empty());
  Frames(2);
  EXPECT_EQ(ticks, std::vector<int>{2});
  Frames(120);
  EXPECT_EQ(ticks, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(completedAfter, 3);
}

TEST_F(PopupsTest, ASecondPopupsManagerFromAReloadedMainSceneGoesAndTheFirstKeepsServing) {
  Popups::PopupsManager* first = &popups();
  ScreneTools::SceneManagerTool* tool = &ScreneTools::SceneManagerTool::Instance();
  // Loading the scene again brings a second manager and a second tool with it. The addresses taken
  // above must still be the current ones, and just one object of each type may remain after a
  // frame.
  ASSERT_TRUE(SceneManager::LoadScene("Main"));
  Frames(1);
  EXPECT_EQ(Popups::PopupsManager::Instance(), first);
  EXPECT_EQ(&ScreneTools::SceneManagerTool::Instance(), tool);
  EXPECT_EQ(engine().FindObjectsOfType<Popups::PopupsManager>(true).size(), 1u);
  EXPECT_EQ(engine().FindObjectsOfType<ScreneTools::SceneManagerTool>(true).size(), 1u);
  EXPECT_NE(first->ShowMessagePopup("still here", nullptr), nullptr);
}

}  // namespace

namespace {

// Takes the place of the game's sounds and counts the requests. It is a Component as well, so that
// it can be added to a game object.
struct CountedSounds : Component, GameSounds {
  int screens = 0, popups = 0;
  void PlayScreenSound() override { ++screens; }
  void PlayPopupSound() override { ++popups; }
};

TEST_F(PopupsTest, APopupAndAScreenSoundOnceWhenTheyComeUp) {
  auto* sounds = GameObject::Create("Sounds")->AddComponent<CountedSounds>();
  Provided<GameSounds>::Provide(*sounds, sounds);
  popups().ShowMessagePopup("One", nullptr);
  EXPECT_EQ(sounds->popups, 1);
  ScreenManager& screens = *ScreenManager::Instance();
  // Hiding comes first so that the next Show() is a real change from hidden to visible, which is
  // what earns the sound.
  screens.homeScreen->Hide();
  screens.homeScreen->Show();
  screens.homeScreen->Show();  // already up: no second sound
  EXPECT_EQ(sounds->screens, 1);
}

}  // namespace
