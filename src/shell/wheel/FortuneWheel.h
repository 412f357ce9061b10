#pragma once
// The bonus wheel after a number of bosses: it turns, the player throws a weapon
// at it as at the food, and the sector the weapon sticks in pays its prize (no
// random draw). One second spin is offered for a video; a sector that has paid
// shows a replacement icon and pays five coins. Then the map.
#include <array>
#include <functional>

#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"

class Tweener;
class FortuneZone;

class FortuneWheel : public SingleInstance<FortuneWheel> {
 public:
  enum class Award { oneCoin = 0, threeCoin = 1, oneHeart = 2, oneWeapon = 3, fiveCoin = 4 };

  static FortuneWheel* Instance() { return Find(); }

  // --- scene values ---
  float radius = 2.6f;  // world units of the sectors
  std::vector<Award> sectorAwards{Award::oneCoin, Award::threeCoin, Award::oneHeart, Award::oneWeapon};
  float defaultSpeed = 160;
  float accelerationTime = 2;

  engine::Ref<Tweener> tweener;
  engine::Ref<engine::GameObject> awardPopup, rotateAgainPopup, stand;
  engine::Ref<engine::AudioSource> rotatingSound, hitInWheelSound;
  std::function<void()> onAdsShowingComplete, onAdsShowingFailed;
  bool secondChanceIsAvailable = true;
  bool gotAward = false;
  engine::Ref<engine::GameObject> weaponImage, oneCoinImage, threeCoinImage, fiveCoinImage, heartImage;
  engine::Ref<engine::GameObject> oneCoinOnWheel, threeCoinOnWheel, heartOnWheel, weaponOnWheel;
  engine::Ref<engine::GameObject> awardInsteadOneCoin, awardInsteadThreeCoin, awardInsteadHeart, awardInsteadWeapon;
  Award earnedAward = Award::oneCoin;
  std::vector<engine::Ref<FortuneZone>> zones;
  engine::Ref<engine::ui::Button> awardOkButton, spinAgainButton, noThanksButton;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void StartRotate();
  void StopRotation();
  void GetAward(Award award);
  void ShowAwardPopup();
  void ShowRotateAgainPopup();
  void ShowRewardedAd();
  void AdResult(bool success);
  void RotateAgain();
  void OnStartSpinAgain();
  void BackToPlaying();
  void ResetFortuneWheelData();
  void RemoveStuckWeapons();

  static void Describe(engine::Fields<FortuneWheel>& f) {
    f.Field("radius", &FortuneWheel::radius)
        .Field("defaultSpeed", &FortuneWheel::defaultSpeed)
        .Field("accelerationTime", &FortuneWheel::accelerationTime)
        .Field("sectorAwards", &FortuneWheel::sectorAwards);
  }

 private:
  void Build();
  void BuildPopups();
  void ShowLevelCat(bool shown);
  engine::Routine Intro();
  std::array<engine::Ref<engine::GameObject>, 5> Pictures() const;
};

template <>
struct engine::EnumNames<FortuneWheel::Award> {
  static std::vector<std::pair<std::string, FortuneWheel::Award>> Get() {
    return {{"oneCoin", FortuneWheel::Award::oneCoin},
            {"threeCoin", FortuneWheel::Award::threeCoin},
            {"oneHeart", FortuneWheel::Award::oneHeart},
            {"oneWeapon", FortuneWheel::Award::oneWeapon},
            {"fiveCoin", FortuneWheel::Award::fiveCoin}};
  }
};
