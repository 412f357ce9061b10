#pragma once
// The game's menu: the run score, the gold, the highest level with a bar over all
// levels, the cat dressed for the season, and the buttons to play, to watch a video
// for gold, to the leaderboards, Facebook, the settings, the challenges, the shop
// and the weapons ("new" marks on the last three until their screens are opened
// once), and the two online plays. It loads the language when the main scene starts
// and offers the rating prompt from the seventh launch on.
#include <string>

#include "foundation/Seasons.h"
#include "platform/Engine.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

class HomeScreen : public BaseScreen {
 public:
  static constexpr int kVideoReward = 10;
  static constexpr int kRatingFromLaunch = 7;

  engine::Ref<engine::ui::Text> score, gold, levelText;
  engine::Ref<engine::ui::Image> progressImage;
  engine::Ref<engine::ui::Button> _watchAd;
  std::string localizationLanguage;
  engine::Ref<engine::GameObject> cat;
  engine::Ref<engine::GameObject> _notificationIcon, _notificationIconShop, _notificationIconWeapon;
  engine::RoutineHandle adRoutine{};
  engine::Ref<engine::GameObject> _defaultLog, _christamsLogo, _valentineLogo;
  engine::Ref<engine::SkeletonAnimation> _catSkeleton;
  // The in-game rating prompt (a RatingPrompt).
  engine::Ref<engine::GameObject> _ratingPrompt;

  // The buttons, as the player finds them.
  engine::Ref<engine::ui::Button> playButton, leaderboardButton, facebookButton, settingsButton, challengeButton,
      shopButton, weaponsButton, randomMatchButton, botMatchButton;
  engine::Ref<engine::ui::Text> facebookButtonText;

  static bool IsCristmassDays() { return Seasons::IsCristmassDays(); }
  static bool IsValentineDays() { return Seasons::IsValentineDays(); }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Show() override;
  void Hide() override;

  void UpdateUI();
  void UpdateSkin();
  void RefreshMarkers();
  void OnPlayButtonTap();
  void OnVideoButtonPressed();
  void AdResult(bool success);
  void OnShowLeaderboard();
  void OnFacebookLoginClick();
  void OnClickSettings();
  void OnClickChallange();
  void OnClickShop();
  void OnClickWeapons();

  static void Describe(engine::Fields<HomeScreen>& f) {
    f.Field("cat", &HomeScreen::cat)
        .Field("_catSkeleton", &HomeScreen::_catSkeleton)
        .Field("_ratingPrompt", &HomeScreen::_ratingPrompt);
  }

 private:
  void BuildView();
  void ShowLevelCat(bool shown);
  void UpdateLoginText();
  engine::Routine Refresher();
  bool refresherRunning_ = false;
  int languageSubscription_ = 0;
};
