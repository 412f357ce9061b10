/*
 * Shows the weapon catalogue as a board of tiles on which the player chooses and buys weapons,
 * with a video that pays gold. Awake builds the fixed parts; Start loads the owned ids, the tiles,
 * the shooter's list and the saved choice, in that order. A tap on a tile reaches SelectWeapon and
 * a purchase goes through BuyWeapon to ByItem; for an owned weapon both hand it to the Shooter.
 * earnedWeapons decides what may be put in hand, and SetActiveWeaponData brings the tiles, name
 * and picture back in line with the Shooter.
 */
#include "shell/screens/WeaponsScreen.h"

#include <algorithm>
#include <cmath>

#include "gameplay/screens/ContinueScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/animation/Tween.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Resources.h"
#include "platform/device/Device.h"
#include "platform/storage/StoredSettings.h"
#include "services/ads/AdManager.h"
#include "services/analytics/Analytics.h"
#include "services/configuration/GameConfiguration.h"
#include "services/localisation/Texts.h"
#include "shell/player/Player.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"
#include "shell/scenes/ShellEvents.h"
#include "shell/shop/EarnedWeaponsStore.h"
#include "shell/screens/DragItem.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/ShellScreenKit.h"
#include "shell/screens/ShopScreen.h"
#include "shell/screens/WeaponItem.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr Vector2 kTile{240, 280};
// The step is measured from centre to centre, so tiles of 240 by 280 stand 50 apart both ways.
constexpr Vector2 kTileStep{290, 330};
constexpr float kBoardWidth = 1000;

}  // namespace

void WeaponsScreen::Awake() {
  Build();
  gameObject().SetActive(false);
}

void WeaponsScreen::Build() {
  Transform& root = shellscreens::FullScreen(*this, sortingOrder);

  backButton = CreateButton(root, "Back", "", {-440, 840}, {150, 150}, theme::kSecondary);
  CreatePicture(backButton->transform(), "Icon", "art/ui/back.svg", {0, 0}, {96, 96})->raycastTarget = false;
  shellscreens::Outlined(root, "Title", Texts::Of("weapons"), 84, {-40, 840}, {520, 120});
  goldText = shellscreens::GoldPurse(root, {330, 700}, {300, 110}, 54);
  shopButton = CreateButton(root, "Shop", "", {440, 840}, {150, 150}, theme::kPrimary);
  CreatePicture(shopButton->transform(), "Icon", "art/ui/cart.svg", {0, 0}, {96, 96})->raycastTarget = false;

  Image* stand = CreatePicture(root, "ActiveWeapon", "art/shop/stand.svg", {0, 410}, {420, 420});
  stand->raycastTarget = false;
  _activeWeaponParent = &stand->gameObject();
  _activeSpriteRender = CreatePicture(stand->transform(), "Picture", "", {0, 0}, {330, 330});
  _activeSpriteRender->raycastTarget = false;
  _activeSpriteRender->preserveAspect = true;
  weaponName = shellscreens::Outlined(root, "WeaponName", "", 60, {0, 150}, {700, 90});

  Image* board = CreatePicture(root, "Board", "art/shop/board.svg", {0, -340}, {kBoardWidth, 760});
  board->preserveAspect = false;  // the board grows with the catalogue
  _boardParent = board->GetComponent<RectTransform>();
  _dragItem = board->gameObject().AddComponent<DragItem>();
  _dragItem->_rectTransform = _boardParent;
  GameObject* items = CreateElement(board->transform(), "Items", {0, 0}, {kBoardWidth, 760});
  _itemsWeaponParent = items->GetComponent<RectTransform>();

  _adsButton = CreateButton(root, "GoldVideo", "", {0, -830}, {560, 150}, theme::kSecondary);
  CreatePicture(_adsButton->transform(), "Icon", "art/ui/video.svg", {-190, 0}, {100, 100})->raycastTarget = false;
  CreatePicture(_adsButton->transform(), "Coin", "art/ui/coin.svg", {40, 0}, {84, 84})->raycastTarget = false;
  shellscreens::Outlined(_adsButton->transform(), "Reward", "+" + std::to_string(kGoldForVideo), 60, {150, 0}, {180, 100});

  GameObject* unlock = GameObject::Create("UnlockSound", &root);
  _audioUnlock = unlock->AddComponent<AudioSource>();
  _audioUnlock->SetClip("sounds/chain_unlock.wav");

  Ref<WeaponsScreen> self(this);
  backButton->onClick.AddListener([self] {
    if (WeaponsScreen* s = self.Get()) s->OnClickBack();
  });
  _adsButton->onClick.AddListener([self] {
    if (WeaponsScreen* s = self.Get()) s->ShowRewardedAd();
  });
  shopButton->onClick.AddListener([self] {
    ScreenManager* m = ScreenManager::Instance();
    auto* shop = m ? dynamic_cast<ShopScreen*>(m->shopScreen.Get()) : nullptr;
    if (!shop) {
      levelscreens::ShowOrStandIn(&ScreenManager::shopScreen, "ShopScreen.ShowFromWeapon");
      return;
    }
    // The origin is set before Show, so the shop already knows where it was opened from when it
    // appears.
    shop->ShowFromWeapon();
    shop->Show();
    if (WeaponsScreen* s = self.Get()) s->Hide();
  });
}

void WeaponsScreen::Start() {
  if (!_loaded) LoadWeaponsData();
}

void WeaponsScreen::LoadWeaponsData() {
  auto catalogue = Resources::Load<WeaponsData>(WeaponsData::kCatalogue);
  // A missing catalogue leaves _loaded false, so a later call can try again.
  if (!catalogue) {
    Log::Error("Weapons data doesn't exist in selected path!");
    return;
  }
  _loaded = true;
  // The order matters: each tile asks earnedWeapons whether its weapon is owned, and
  // SetSavedWeapon searches the list that LoadAllWeapons gives the shooter.
  LoadEarnedWeaponsData();
  GenerateWeaponsOnScreen(*catalogue);
  LoadAllWeapons(*catalogue);
  SetSavedWeapon();
  if (Shooter* shooter = Shooter::Instance()) shooter->SelectWeapon();
}

void WeaponsScreen::LoadEarnedWeaponsData() { earnedWeapons = EarnedWeaponsStore::Load(); }

void WeaponsScreen::SaveEarnedWeaponsData() { EarnedWeaponsStore::Save(earnedWeapons); }

void WeaponsScreen::GenerateWeaponsOnScreen(const WeaponsData& catalogue) {
  // Tiles of an earlier call are removed first, so building the board again does not double them.
  for (const Ref<WeaponItem>& tile : _weaponItems)
    if (tile) Destroy(&tile->gameObject());
  _weaponItems.clear();
  RectTransform* parent = _itemsWeaponParent.Get();
  if (!parent) return;
  const auto& weapons = catalogue.kitcheWeaponData();
  int count = int(weapons.size());
  // Up to three weapons stand in one row, more in two, with the column count rounded up. Seven
  // weapons give (7 + 1) / 2 = 4 columns and a width of 4 * 290 + 90 = 1250; three would need only
  // 960 and get the full 1000.
  int rows = count > 3 ? 2 : 1;
  int columns = std::max(1, (count + rows - 1) / rows);
  float width = std::max(kBoardWidth, float(columns) * kTileStep.x + 90);
  if (RectTransform* board = _boardParent.Get()) board->sizeDelta.x = width;
  parent->sizeDelta.x = width;
  // The board rests with its left edge on the screen's, and may travel until its right edge shows.
  _targetPoint = {(width - kBoardWidth) * 0.5f, _boardParent ? _boardParent->anchoredPosition.y : 0};
  // For a board 1250 wide this is 250, twice the resting offset of 125. It never falls below 90,
  // even when the board is no wider than 1000.
  if (_dragItem) _dragItem->_deltaValue = std::max(90.0f, width - kBoardWidth);
  Ref<WeaponsScreen> self(this);
  for (int i = 0; i < count; ++i) {
    const WeaponData& weapon = weapons[size_t(i)];
    int column = i % columns, row = i / columns;
    // Tiles are centred on the board: four columns stand at -435, -145, 145 and 435, and two rows
    // at 165 and -165 with the first on top. Of seven weapons, index 5 falls in column 1, row 1,
    // at (-145, -165).
    float x = (float(column) - float(columns - 1) * 0.5f) * kTileStep.x;
    float y = rows == 1 ? 0 : (row == 0 ? kTileStep.y * 0.5f : -kTileStep.y * 0.5f);
    Image* face = CreatePicture(parent->transform(), "Weapon" + std::to_string(weapon.weaponId), "art/shop/tile.svg",
                                {x, y}, kTile);
    face->raycastTarget = true;
    WeaponItem* tile = face->gameObject().AddComponent<WeaponItem>();
    tile->Build();
    tile->SetWeaponDataItem(
        weapon, EarnedWeaponsStore::Owns(earnedWeapons, weapon.weaponId),
        [self](const WeaponData& w) {
          if (WeaponsScreen* s = self.Get()) s->SelectWeapon(w);
        },
        [self](WeaponItem& t, const WeaponData& w) {
          if (WeaponsScreen* s = self.Get()) s->BuyWeapon(t, w);
        });
    // The tile takes the pointer events that land on it, so it has to pass its drags on for the
    // board to move under the finger.
    Ref<DragItem> drag = _dragItem;
    tile->_onDragStart = [drag](const PointerEvent& e) {
      if (DragItem* d = drag.Get()) d->OnBeginDrag(e);
    };
    tile->_onDrag = [drag](const PointerEvent& e) {
      if (DragItem* d = drag.Get()) d->OnDrag(e);
    };
    tile->_onDragEnd = [drag](const PointerEvent& e) {
      if (DragItem* d = drag.Get()) d->OnEndDrag(e);
    };
    // Build leaves both the frame and the lock visible; this first call hides the frame and keeps
    // the lock only on weapons not owned.
    tile->Deselect();
    _weaponItems.push_back(tile);
  }
}

void WeaponsScreen::LoadAllWeapons(const WeaponsData& catalogue) {
  if (Shooter* shooter = Shooter::Instance()) shooter->allWeapons = catalogue.kitcheWeaponData();
}

void WeaponsScreen::SetSavedWeapon() {
  // With nothing stored yet, weapon 1 becomes the choice and is written back at once.
  if (StoredSettings::HasKey(keys::kActiveWeapon)) {
    _currentWeaponId = StoredSettings::GetInt(keys::kActiveWeapon);
  } else {
    _currentWeaponId = 1;
    StoredSettings::SetInt(keys::kActiveWeapon, 1);
  }
  Shooter* shooter = Shooter::Instance();
  if (!shooter) return;
  const WeaponData* found = nullptr;
  for (const WeaponData& w : shooter->allWeapons)
    if (w.weaponId == _currentWeaponId) {
      found = &w;
      break;
    }
  if (!found) {
    Log::Error(Format("The stored weapon {0} is not in the catalogue; the launcher keeps its weapon", _currentWeaponId));
    return;
  }
  if (!EarnedWeaponsStore::Owns(earnedWeapons, found->weaponId)) {
    // A weapon not owned is never put in hand: the first owned one of the catalogue is.
    Log::Error(Format("The stored weapon {0} is not owned", _currentWeaponId));
    for (const WeaponData& w : shooter->allWeapons)
      if (EarnedWeaponsStore::Owns(earnedWeapons, w.weaponId)) {
        shooter->activeWeaponID = w.weaponId;
        break;
      }
    // The stored weapon is still shown by name, but SelectWeapon stops short of the shooter
    // because it is not owned. Clearing activeWeaponData keeps it from counting as the active
    // weapon.
    activeWeaponData.reset();
    SelectWeapon(WeaponData(*found));
    return;
  }
  activeWeaponData = *found;
  // A copy is passed because found points into the shooter's own list.
  SelectWeapon(WeaponData(*found));
}

void WeaponsScreen::DeselectAll() {
  for (const Ref<WeaponItem>& tile : _weaponItems)
    if (tile) tile->Deselect();
}

WeaponItem* WeaponsScreen::TileOf(int weaponId) const {
  for (const Ref<WeaponItem>& tile : _weaponItems)
    if (tile && tile->WeaponId() == weaponId) return tile.Get();
  return nullptr;
}

// Shows the weapon's name and, if it is owned, also makes it active and hands it to the shooter. A
// weapon not owned returns early, so looking at it changes neither activeWeaponData nor the weapon
// in hand. All tiles end up deselected, so the caller has to mark the chosen one afterwards.
void WeaponsScreen::SelectWeapon(const WeaponData& weapon) {
  DeselectAll();
  if (weaponName) weaponName->text = weapon.name;
  if (!EarnedWeaponsStore::Owns(earnedWeapons, weapon.weaponId)) {
    if (_activeWeaponParent) _activeWeaponParent->SetActive(false);
    if (_activeSpriteRender) _activeSpriteRender->SetSprite(weapon.weaponShadowShopImage.path);
    return;
  }
  if (_activeWeaponParent) _activeWeaponParent->SetActive(true);
  if (_activeSpriteRender) _activeSpriteRender->SetSprite(weapon.weaponShopActiveImage.path);
  activeWeaponData = weapon;
  if (Shooter* shooter = Shooter::Instance()) shooter->SelectWeaponData(weapon);
}

void WeaponsScreen::BuyWeapon(WeaponItem& tile, const WeaponData& weapon) {
  // A weapon of this kind costs no gold and its price is not looked at; a page that fails to open
  // is only logged.
  if (weapon.isAds) {
    const std::string& page = GameConfiguration::Current().storePageUrl;
    if (!Device::OpenURL(page)) Log::Warning("The store page could not be opened: " + page);
    ByItem(tile, weapon);
    return;
  }
  TBM::Player& player = TBM::Player::Instance();
  if (player.gold < weapon.priceInShop) {
    Log::Info("Not Enough of Gold!");
    return;
  }
  // Spending comes before ByItem, whose UpdateUI then shows the reduced sum.
  player.SpendGold(weapon.priceInShop);
  ByItem(tile, weapon);
}

// Records the purchase and puts the weapon in hand. The id is added only if absent, so a repeated
// call leaves no duplicate, and the list is saved before anything else follows.
void WeaponsScreen::ByItem(WeaponItem& tile, const WeaponData& weapon) {
  if (!EarnedWeaponsStore::Owns(earnedWeapons, weapon.weaponId)) earnedWeapons.earnedWeaponsID.push_back(weapon.weaponId);
  SaveEarnedWeaponsData();
  // The argument is const, so the unlocked mark goes on a copy for the hand and on the matching
  // entry in the shooter's list.
  WeaponData owned = weapon;
  owned.isUnlocked = true;
  if (Shooter* shooter = Shooter::Instance()) {
    for (WeaponData& w : shooter->allWeapons)
      if (w.weaponId == weapon.weaponId) w.isUnlocked = true;
    shooter->SelectWeaponData(owned);
  }
  SetActiveWeaponData();
  // The tile still counts its weapon as not owned until this call; only after it does Select show
  // the frame in place of the lock.
  tile.UpdateWeaponData(EarnedWeaponsStore::Owns(earnedWeapons, owned.weaponId));
  tile.Select();
  UpdateUI();
  if (SettingsManager::Instance().isSoundTurnedOn && _audioUnlock) _audioUnlock->Play();
}

void WeaponsScreen::UpdateUI() {
  SetActiveWeaponData();
  if (goldText) goldText->text = std::to_string(TBM::Player::Instance().gold);
}

// The shooter's weapon wins over the remembered one, provided it is owned. Without a shooter, or
// with a weapon not owned in hand, the last activeWeaponData stays; if there is none, no tile is
// marked.
void WeaponsScreen::SetActiveWeaponData() {
  Shooter* shooter = Shooter::Instance();
  const WeaponData* inHand = shooter ? shooter->activeWeaponData() : nullptr;
  if (inHand && EarnedWeaponsStore::Owns(earnedWeapons, inHand->weaponId)) activeWeaponData = *inHand;
  DeselectAll();
  if (!activeWeaponData) return;
  // SelectWeapon assigns to activeWeaponData, so it is given a copy and not a reference to that
  // same object. It also deselects all tiles, which is why the tile is marked after it.
  WeaponData chosen = *activeWeaponData;
  SelectWeapon(chosen);
  if (WeaponItem* tile = TileOf(chosen.weaponId)) tile->Select();
}

void WeaponsScreen::Show() {
  BaseScreen::Show();
  // The gold may have changed while the screen was closed, so the figures are read again at each
  // showing.
  UpdateUI();
}

void WeaponsScreen::Hide() {
  BaseScreen::Hide();
  SaveEarnedWeaponsData();
}

// Restores the remembered choice without asking the shooter, then slides the board in from its far
// end.
void WeaponsScreen::OnEnable() {
  DeselectAll();
  if (activeWeaponData) {
    WeaponData chosen = *activeWeaponData;
    SelectWeapon(chosen);
    if (WeaponItem* tile = TileOf(chosen.weaponId)) tile->Select();
  }
  if (RectTransform* board = _boardParent.Get()) {
    // Ends a slide still running from an earlier opening, so two tweens never move the board at
    // once.
    Tween::Kill(*board);
    board->anchoredPosition.x = -_targetPoint.x;
    Ref<RectTransform> boardRef(board);
    // For a board 1250 wide the slide goes from -125, where the right edge shows, to 125, where
    // the left edge does. A board 1000 wide has both ends at 0 and stays put.
    Tween::Value(-_targetPoint.x, _targetPoint.x, 0.6f, [boardRef](float x) {
      if (RectTransform* b = boardRef.Get()) b->anchoredPosition.x = x;
    }, Ease::InOutElastic).SetTarget(*board);
  }
  StoredSettings::SetInt(keys::kWeaponOpen, 1);
  StoredSettings::Save();
}

void WeaponsScreen::OnClickBack() {
  // The back button always closes this screen; where it leads depends on where it was opened.
  Hide();
  // Opened with _isPause set, the screen only closes; the flag is cleared so that it holds for one
  // opening.
  if (_isPause) {
    _isPause = false;
    return;
  }
  ScreenManager* m = ScreenManager::Instance();
  // An active game-over screen is simply uncovered. With the pause screen active the home screen
  // is not shown either, but the end of the shop visit is still reported.
  if (levelscreens::IsActive(m ? m->gameOverScreen.Get() : nullptr)) return;
  if (!levelscreens::IsActive(m ? m->pauseScreen.Get() : nullptr)) levelscreens::ShowHome();
  _isPause = false;
  Provided<Analytics>::Get().EndShop();
}

void WeaponsScreen::ShowRewardedAd() {
  if (!Device::isNetworkReachable()) {
    ShellEvents::Of().showNoInternetConnection.Raise();
    return;
  }
  AdManager* ads = AdManager::Find();
  // With no ad manager, no video ready or one already showing, the press does nothing.
  if (!ads || !ads->IsRewardedReady() || ads->showing()) return;
  Ref<WeaponsScreen> self(this);
  // The result arrives later, when this screen may be gone, so it goes through a Ref.
  ads->ShowRewardedAd(0, [self](bool success) {
    if (WeaponsScreen* s = self.Get()) s->AdResult(success);
  });
}

void WeaponsScreen::AdResult(bool success) {
  // A video that did not succeed pays nothing and leaves the continue screen as it is.
  if (!success) return;
  if (ContinueScreen* c = levelscreens::TheContinueScreen()) c->Hide();
  TBM::Player& player = TBM::Player::Instance();
  player.gold += kGoldForVideo;
  // The reward is put in the store at once, and UpdateUI then shows the new sum.
  StoredSettings::SetInt(keys::kGold, player.gold);
  UpdateUI();
}
