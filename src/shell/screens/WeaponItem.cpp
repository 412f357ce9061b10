/*
 * Draws one weapon's tile and turns touches on it into calls to the callbacks its owner supplies.
 * Build comes first and SetWeaponDataItem second; from then on _earned and the weapon's data
 * decide the picture, price and button, while Select and Deselect set the frame and the lock. A
 * DragItemUI on the same object receives the pointer events, tells a tap from a drag and passes
 * both on to the tile.
 */
#include "shell/screens/WeaponItem.h"

#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "services/localisation/Texts.h"
#include "shell/player/Player.h"
#include "shell/player/SettingsManager.h"

using namespace engine;
using namespace engine::ui;

namespace {
Image* Part(Transform& parent, const char* name, const std::string& svg, Vector2 at, Vector2 size) {
  Image* image = CreatePicture(parent, name, svg, at, size);
  // These pictures lie over the tile or its button and must not take the presses meant for them.
  image->raycastTarget = false;
  image->preserveAspect = true;
  return image;
}
}  // namespace

void WeaponItem::Build() {
  Transform& t = transform();
  // An object that already carries an Image keeps it, with its sprite; only a bare one gets the
  // tile face here.
  Image* face = gameObject().GetComponent<Image>();
  if (!face) {
    face = gameObject().AddComponent<Image>();
    face->SetSprite("art/shop/tile.svg");
  }
  _itemImage = Part(t, "Weapon", "", {0, 28}, {190, 190});
  _lockImage = Part(t, "Lock", "art/shop/lock.svg", {72, 92}, {70, 77});
  _selectImage = Part(t, "Selected", "art/shop/select.svg", {0, 0}, {260, 300});
  _buyButton = CreateButton(t, "Buy", "", {0, -104}, {200, 78}, theme::kPrimary);
  Transform& b = _buyButton->transform();
  _costCoin = &Part(b, "Coin", "art/ui/coin.svg", {-58, 0}, {54, 54})->gameObject();
  _costText = CreateText(b, "Cost", "", 42, Color::White(), {22, 0}, {120, 70});
  _adPriceText = CreateText(b, "StorePage", Texts::Of("storePageText"), 26, Color::White(), {0, 0}, {190, 70});
  for (Text* text : {_costText.Get(), _adPriceText.Get()}) {
    text->bold = true;
    text->outlineWidth = 3;
    text->outlineColor = theme::kOutline;
    text->raycastTarget = false;
  }
  _adPriceText->wrap = true;
  _animationNoMoney = _buyButton->gameObject().AddComponent<Animator>();
  _animationNoMoney->LoadController("animations/shop/no_money.json");
  // The listener reaches the tile through a Ref and does nothing once the tile is gone.
  Ref<WeaponItem> self(this);
  _buyButton->onClick.AddListener([self] {
    if (WeaponItem* w = self.Get()) w->OnBuyWeapon();
  });
  auto* drag = gameObject().AddComponent<DragItemUI>();
  drag->_weaponItem = this;
}

void WeaponItem::SetWeaponDataItem(const WeaponData& weapon, bool owned,
                                   std::function<void(const WeaponData&)> onSelect,
                                   std::function<void(WeaponItem&, const WeaponData&)> onBuyWeapon) {
  _weaponData = weapon;
  _earned = owned;
  _onSelect = std::move(onSelect);
  _onBuyWeapon = std::move(onBuyWeapon);
  RefreshLook();
  HideNoMoney();
}

void WeaponItem::UpdateWeaponData(bool owned) {
  _earned = owned;
  RefreshLook();
}

// Hides the button and all price parts first, then shows only what the state needs, so nothing
// stays from the former state. An owned weapon shows just its picture; one not owned shows its
// shadow and the button, with either the store-page label or the coin and price.
void WeaponItem::RefreshLook() {
  if (_buyButton) _buyButton->gameObject().SetActive(false);
  if (_costText) _costText->gameObject().SetActive(false);
  if (_costCoin) _costCoin->SetActive(false);
  if (_adPriceText) _adPriceText->gameObject().SetActive(false);
  if (_earned) {
    if (_itemImage) _itemImage->SetSprite(_weaponData.weaponShopImage.path);
    return;
  }
  if (_buyButton) _buyButton->gameObject().SetActive(true);
  if (_itemImage) _itemImage->SetSprite(_weaponData.weaponShadowShopImage.path);
  if (_weaponData.isAds) {
    if (_adPriceText) _adPriceText->gameObject().SetActive(true);
  } else {
    if (_costText) {
      _costText->gameObject().SetActive(true);
      _costText->text = std::to_string(_weaponData.priceInShop);
    }
    if (_costCoin) _costCoin->SetActive(true);
  }
}

void WeaponItem::Select() {
  _isSelectedElement = true;
  if (_selectImage) _selectImage->gameObject().SetActive(_earned);
  if (_lockImage) _lockImage->gameObject().SetActive(!_earned);
  if (_buyButton) _buyButton->gameObject().SetActive(false);
  // Runs last and decides the button anew, so a weapon not owned shows its buy button whether
  // chosen or not.
  RefreshLook();
}

void WeaponItem::Deselect() {
  _isSelectedElement = false;
  if (_selectImage) _selectImage->gameObject().SetActive(false);
  if (_lockImage) _lockImage->gameObject().SetActive(!_earned);
  if (_buyButton) _buyButton->gameObject().SetActive(false);
  RefreshLook();
}

void WeaponItem::OnPointerUp() {
  if (_earned || _isSelectedElement) {
    Deselect();
    // The callback must come before Select: the weapons screen answers it by deselecting all its
    // tiles, this one included, which would wipe a frame set earlier.
    if (_onSelect) _onSelect(_weaponData);
    Select();
    if (_buyButton) _buyButton->gameObject().SetActive(!_earned);
  } else {
    if (_onSelect) _onSelect(_weaponData);
    Select();
    if (_buyButton) _buyButton->gameObject().SetActive(true);
  }
  SettingsManager::Instance().PlayButtonSound();
}

void WeaponItem::OnBuyWeapon() {
  Log::Info("OnBuyWeapon");
  // No gold is taken here; the owner's callback does that. With a price of 100, a purse of 100
  // passes and one of 99 plays the no-money animation, while an isAds weapon passes with any
  // purse.
  if (TBM::Player::Instance().gold >= _weaponData.priceInShop || _weaponData.isAds) {
    if (_onBuyWeapon) _onBuyWeapon(*this, _weaponData);
  } else if (_animationNoMoney) {
    _animationNoMoney->Play("NoTMoney", 0, 0);
  }
  SettingsManager::Instance().PlayButtonSound();
}

// Brings the button back to its resting state when the tile gets new data or is enabled again.
void WeaponItem::HideNoMoney() {
  if (_animationNoMoney) _animationNoMoney->Play("Idle");
}

void WeaponItem::OnEnable() { HideNoMoney(); }

void WeaponItem::OnBeginDrag(const PointerEvent& e) {
  if (_onDragStart) _onDragStart(e);
}
void WeaponItem::OnDrag(const PointerEvent& e) {
  if (_onDrag) _onDrag(e);
}
void WeaponItem::OnEndDrag(const PointerEvent& e) {
  if (_onDragEnd) _onDragEnd(e);
}

void DragItemUI::OnPointerDown(const PointerEvent&) { _allowPointerUp = true; }

// A tap is down then up, with the flag still true. In a drag, OnDrag clears the flag before the
// release, so the release selects nothing, and OnEndDrag then restores it.
void DragItemUI::OnPointerUp(const PointerEvent&) {
  if (_allowPointerUp && _weaponItem) _weaponItem->OnPointerUp();
}

void DragItemUI::OnBeginDrag(const PointerEvent& e) {
  if (_weaponItem) _weaponItem->OnBeginDrag(e);
}

void DragItemUI::OnDrag(const PointerEvent& e) {
  _allowPointerUp = false;
  if (_weaponItem) _weaponItem->OnDrag(e);
}

void DragItemUI::OnEndDrag(const PointerEvent& e) {
  if (_weaponItem) _weaponItem->OnEndDrag(e);
  _allowPointerUp = true;
}
