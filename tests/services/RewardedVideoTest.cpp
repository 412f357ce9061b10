// Rewarded videos played on the game's own video panel, in the Main scene: which
// service shows which kind, what each outcome answers (exactly once), the counters
// and analytics events per service, taps on the close button, and the pause the
// video causes.
#include <vector>

#include "fixtures/GameFixture.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"
#include "services/AnalyticsLines.h"
#include "services/ads/AdManager.h"
#include "services/ads/LocalVideoAds.h"
#include "services/screens/RewardedVideoScreen.h"

using namespace engine;
using testing_support::AnalyticsLines;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// Every pause and resume the game hears, with the pause-screen flag at that moment.
class PauseListener : public Component {
 public:
  // The flag is copied at the moment of the call, because it is up again by the time the video has
  // ended.
  struct Heard {
    bool paused;
    bool showPauseScreen;
  };
  std::vector<Heard> heard;
  void OnApplicationPause(bool paused) override { heard.push_back({paused, AdManager::showPauseScreen()}); }
};

// Drives AdManager and its video panel in the Main scene and collects the answers of the requests
// made through Ask.
class RewardedVideoTest : public GameTest {
 protected:
  void Start(AdsMode placement, AdsMode preloading) {
    // Both modes are set before the scene loads, as the first video starts loading with it.
    LocalVideoAds::SetPlacementMode(placement);
    LocalVideoAds::SetPreloadingMode(preloading);
    LoadMain();
    ads = AdManager::Instance();
    ASSERT_NE(ads, nullptr);
    screen = engine().FindObjectOfType<RewardedVideoScreen>(true);
    ASSERT_NE(screen, nullptr);
    Frames(60);  // the first video has loaded (or failed to)
  }
  void Ask(int kind) {
    // Counted before the request, because an answer may come inside the call itself; counted
    // after, it would be missed and AwaitAnswer would wait out its limit.
    asked_ = answers.size();
    ads->ShowRewardedAd(kind, [this](bool watched) { answers.push_back(watched); });
  }
  // Waits for the answer, then a while longer for any second one.
  void AwaitAnswer() {
    // Gives up after 900 frames without failing; a missing answer shows when the test compares the
    // list.
    RunUntil([this] { return answers.size() > asked_; }, 900);
    Frames(120);
  }
  // A tap where the close button is on screen.
  void TapClose() {
    ui::UiSystem::Of(engine()).Raycast({0, 0});  // lays the canvases out
    // Read only after the layout above, so the rectangle is the one now on screen.
    const RectF& r = screen->closeButton()->GetComponent<ui::RectTransform>()->screenRect();
    glm::vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    // Press and release fall in separate frames, so the interface sees a button go down and then
    // up.
    engine().input().Press(at);
    Frames(1);
    engine().input().Release(at);
    Frames(1);
  }
  // The custom-event values of `name` in the journal, in order.
  static std::vector<float> Values(const std::string& name) {
    std::vector<float> out;
    // Keeps only the "custom" service's lines, whose value is stored under a parameter with the
    // event's own name.
    for (auto& line : AnalyticsLines(name))
      if (line["service"] == "custom") out.push_back(line["parameters"][name].get<float>());
    return out;
  }

  AdManager* ads = nullptr;
  RewardedVideoScreen* screen = nullptr;
  std::vector<bool> answers;
  // Size of the answer list at the last Ask; AwaitAnswer waits for it to grow past this.
  size_t asked_ = 0;
};

// One way a request can end: the mode both services run in, the kind asked for, and what must be
// answered, counted and logged.
struct OutcomeCase {
  const char* label;
  AdsMode mode;
  int kind;
  bool answer;
  const char* event;  // the analytics event of the video, or "" when none started
  const char* line;   // a log line the outcome leaves
};

// Kind 0 asks for the preloaded video, kind 1 for the placement. A video that fails or is skipped
// still counts in its event, as that marks the start and not the reward.
const OutcomeCase kOutcomes[] = {
    {"preloaded video watched to the end", AdsMode::ready, 0, true, "watchAdGooglePerSession",
     "HandleRewardBasedVideoClosed event received"},
    {"placement video watched to the end", AdsMode::ready, 1, true, "watchAdPerSession",
     "The ad was successfully shown."},
    {"nothing ready for kind 0", AdsMode::none, 0, false, "",
     "HandleRewardBasedVideoFailedToLoad event received with message: No fill"},
    {"nothing ready for kind 1", AdsMode::none, 1, false, "", "ShowRewardedAd"},
    {"preloaded video fails to show", AdsMode::fail, 0, false, "watchAdGooglePerSession",
     "HandleRewardBasedVideoClosed event received"},
    {"placement video fails to show", AdsMode::fail, 1, false, "watchAdPerSession", "The ad failed to be shown."},
    {"preloaded video skipped", AdsMode::skip, 0, false, "watchAdGooglePerSession",
     "HandleRewardBasedVideoClosed event received"},
    {"placement video skipped", AdsMode::skip, 1, false, "watchAdPerSession",
     "The ad was skipped before reaching the end."},
};

// Joins the scene fixture with the table, so each row runs in a freshly started game.
class VideoOutcomeTest : public RewardedVideoTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(VideoOutcomeTest, EachOutcomeIsAnsweredOnceWithItsResult) {
  const OutcomeCase& c = GetParam();
  LogCapture log;
  // Both services get the same mode: with only the preloading set to none, kind 0 would fall back
  // to the placement and be answered true.
  Start(c.mode, c.mode);
  // Failing and skipped videos count as ready too, since they load normally and go wrong only once
  // shown.
  EXPECT_EQ(ads->IsRewardedReady(), c.mode != AdsMode::none);
  Ask(c.kind);
  AwaitAnswer();
  // Comparing the whole list checks the value and the number of answers together.
  EXPECT_EQ(answers, std::vector<bool>{c.answer});
  EXPECT_TRUE(log.Has(c.line)) << c.line;
  EXPECT_FALSE(screen->playing());
  EXPECT_FALSE(ads->showing());
  EXPECT_TRUE(AdManager::showPauseScreen());
  std::string other = std::string(c.event) == "watchAdPerSession" ? "watchAdGooglePerSession" : "watchAdPerSession";
  // Tests the first character, so the empty event name means no video started and both counters
  // must stay untouched.
  if (*c.event) {
    EXPECT_EQ(Values(c.event), std::vector<float>{1});
  } else {
    EXPECT_TRUE(Values("watchAdPerSession").empty());
    EXPECT_TRUE(Values("watchAdGooglePerSession").empty());
  }
  if (*c.event) EXPECT_TRUE(Values(other).empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoOutcomeTest, ::testing::ValuesIn(kOutcomes), testing_support::LabelName);

TEST_F(RewardedVideoTest, EachServiceCountsItsOwnVideosAndANewVideoLoadsAfterEachClose) {
  Start(AdsMode::ready, AdsMode::ready);
  // Three preloaded videos with one placement between them: the counts must run 1, 2, 3 and 1,
  // which a shared counter would not give.
  for (int kind : {0, 0, 1, 0}) {
    // Checked before each request, since an unloaded video would send kind 0 to the placement and
    // spoil the counts.
    ASSERT_TRUE(ads->rewardBasedVideo()->IsLoaded()) << answers.size();
    Ask(kind);
    AwaitAnswer();
    Frames(60);  // the next one has loaded
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(Values("watchAdGooglePerSession"), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Values("watchAdPerSession"), std::vector<float>{1});
  EXPECT_TRUE(ads->rewardBasedVideo()->IsLoaded());
}

TEST_F(RewardedVideoTest, KindZeroFallsBackToThePlacementWhenNothingIsPreloaded) {
  Start(AdsMode::ready, AdsMode::none);
  EXPECT_FALSE(ads->rewardBasedVideo()->IsLoaded());
  EXPECT_TRUE(ads->IsRewardedReady());
  Ask(0);
  AwaitAnswer();
  EXPECT_EQ(answers, std::vector<bool>{true});
  // Counted for the service that showed the video, not for the kind that was asked.
  EXPECT_EQ(Values("watchAdPerSession"), std::vector<float>{1});
  EXPECT_TRUE(Values("watchAdGooglePerSession").empty());
}

TEST_F(RewardedVideoTest, TheCloseButtonSkipsBeforeTheEndAndClosesAfterIt) {
  Start(AdsMode::ready, AdsMode::ready);
  Ask(0);
  // One second at 60 frames a second, so 4 of the video's 5 seconds are left.
  Frames(60);
  ASSERT_TRUE(screen->playing());
  EXPECT_EQ(screen->secondsShown(), 4);
  TapClose();
  // No waiting here: the two frames of the tap are enough for the answer.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(screen->playing());

  Frames(60);
  Ask(1);
  Frames(5 * 60 + 10);  // past the end, the end card still up
  ASSERT_TRUE(screen->playing());
  EXPECT_EQ(screen->secondsShown(), 0);
  TapClose();
  // Leaves time for the end card to close by itself, which must not answer a second time.
  Frames(200);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(RewardedVideoTest, ASecondRequestWhileOneIsOnScreenIsAnsweredFalseAndTheFirstStillOnce) {
  Start(AdsMode::ready, AdsMode::ready);
  std::vector<bool> second;
  Ask(0);
  Frames(10);
  // Answers into its own list, so it is clear which request got which result.
  ads->ShowRewardedAd(1, [&second](bool watched) { second.push_back(watched); });
  // The refusal comes inside the call, before any frame has run.
  EXPECT_EQ(second, std::vector<bool>{false});
  EXPECT_TRUE(answers.empty());
  AwaitAnswer();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(second, std::vector<bool>{false});
  // A refused request starts no video, so it is not counted either.
  EXPECT_TRUE(Values("watchAdPerSession").empty());
}

TEST_F(RewardedVideoTest, AVideoWhosePanelGoesIsAnsweredFalseAndLaterOnesFail) {
  Start(AdsMode::ready, AdsMode::ready);
  Ask(0);
  Frames(30);
  // Takes the panel away in mid-video. The pointer is not to be used after this.
  Destroy(&screen->gameObject());
  Frames(2);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(ads->showing());
  // With no panel left to play on, a request must still get its answer, here false, or the caller
  // would wait forever.
  Ask(1);
  AwaitAnswer();
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(RewardedVideoTest, TheVideoPausesAndResumesTheGameWithThePauseScreenFlagDown) {
  Start(AdsMode::ready, AdsMode::ready);
  auto* listener = GameObject::Create("Listener")->AddComponent<PauseListener>();
  Ask(0);
  // The flag drops within the request itself, ahead of the pause, so listeners never see a pause
  // with it still up.
  EXPECT_FALSE(AdManager::showPauseScreen());
  Frames(3);
  ASSERT_EQ(listener->heard.size(), 2u);
  EXPECT_TRUE(listener->heard[0].paused);
  EXPECT_FALSE(listener->heard[1].paused);
  EXPECT_FALSE(listener->heard[0].showPauseScreen);
  EXPECT_FALSE(listener->heard[1].showPauseScreen);
  EXPECT_FALSE(Application::isPaused());
  EXPECT_TRUE(screen->playing());  // the video goes on under the resumed game
  AwaitAnswer();
  EXPECT_TRUE(AdManager::showPauseScreen());
}

TEST_F(RewardedVideoTest, ThePanelCoversTheScreenInTheGamesLook) {
  Start(AdsMode::ready, AdsMode::ready);
  RenderSystem& rs = RenderSystem::Of(engine());
  // Drawing is switched on here so that there are pixels to read in a run without a window.
  rs.SetHeadlessDrawing(true);
  const char* shots = std::getenv("TBM_SHOTS_DIR");
  // Draws the current frame, saves it if a folder for pictures is set, and returns the colour 30
  // pixels in from the close button's left edge at half its height.
  auto closeColour = [&](const char* shot) {
    rs.RenderNow();
    if (shots) rs.SaveLastFrame(std::string(shots) + "/" + shot);
    const RectF& r = screen->closeButton()->GetComponent<ui::RectTransform>()->screenRect();
    return rs.PixelAt(int(r.x + 30), int(r.y + r.h / 2));
  };
  Ask(0);
  // 90 frames are 1.5 seconds, well before the end, so closing now would skip the video.
  Frames(90);
  EXPECT_EQ(closeColour("rewarded_video.png"), Color::Hex(0x4CB7A5));  // skip
  EXPECT_EQ(rs.PixelAt(4, 1900), Color::Hex(0x2B2118));                // the dark frame
  // 90 + 240 = 330 frames, past the 300 of the video but with the end card still up.
  Frames(4 * 60);
  EXPECT_EQ(closeColour("rewarded_video_end.png"), Color::Hex(0xFF8A3D));  // close, the reward earned
}

}  // namespace
