#pragma once
// Every weapon of the catalogue on a board that can be dragged sideways: the
// weapon in hand on its stand, choosing an owned one, buying one with gold or
// taking a store-page one, and a video for gold. It loads "WeaponsData" and hands
// it to the launcher, so the stored "activeWeapon" is what is thrown.
#include <optional>
#include <vector>

#include "gameplay/weapons/WeaponData.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

namespace engine {
class AudioSource;
}
class WeaponItem;
class DragItem;

class WeaponsScreen : public BaseScreen {
 public:
  static constexpr int kGoldForVideo = 10;
  int sortingOrder = 40;

  engine::Ref<engine::ui::Image> _activeSpriteRender;
  engine::Ref<engine::GameObject> _activeWeaponParent;
  engine::Ref<engine::ui::RectTransform> _itemsWeaponParent;
  engine::Ref<engine::AudioSource> _audioUnlock;
  engine::Ref<engine::ui::Button> _adsButton, backButton, shopButton;
  engine::Ref<engine::ui::RectTransform> _boardParent;
  engine::ui::Vector2 _targetPoint{0, 0};
  engine::Ref<DragItem> _dragItem;
  engine::Ref<engine::ui::Text> goldText, weaponName;
  int _currentWeaponId = 1;
  std::optional<WeaponData> activeWeaponData;
  EarnedWeapon earnedWeapons;
  std::vector<engine::Ref<WeaponItem>> _weaponItems;
  bool _isPause = false;

  void Awake() override;
  void Start() override;
  void OnEnable() override;

  void LoadWeaponsData();
  void LoadEarnedWeaponsData();
  void SaveEarnedWeaponsData();
  void SetSavedWeapon();
  void SelectWeapon(const WeaponData& weapon);
  void BuyWeapon(WeaponItem& tile, const WeaponData& weapon);
  void UpdateUI();
  void SetActiveWeaponData();
  void Show() override;
  void Hide() override;
  void ShowFromPause() { _isPause = true; }
  void OnClickBack();
  void ShowRewardedAd();
  void AdResult(bool success);

  static void Describe(engine::Fields<WeaponsScreen>& f) { f.Field("sortingOrder", &WeaponsScreen::sortingOrder); }

 private:
  void Build();
  void GenerateWeaponsOnScreen(const WeaponsData& catalogue);
  void LoadAllWeapons(const WeaponsData& catalogue);
  void ByItem(WeaponItem& tile, const WeaponData& weapon);
  void DeselectAll();
  WeaponItem* TileOf(int weaponId) const;
  bool _loaded = false;
};
