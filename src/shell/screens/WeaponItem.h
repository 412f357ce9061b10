#pragma once
// One weapon's tile on the weapons screen's board: its picture (owned, or a
// shadow), the chosen frame, the lock, and the buy button with its price or the
// store-page label; a tap chooses, a drag moves the board instead.
#include <functional>

#include "gameplay/weapons/WeaponData.h"
#include "platform/Engine.h"
#include "platform/ui/UI.h"

namespace engine {
class Animator;
}

class WeaponItem : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> _itemImage, _selectImage, _lockImage;
  engine::Ref<engine::ui::Button> _buyButton;
  engine::Ref<engine::ui::Text> _costText, _adPriceText;
  engine::Ref<engine::GameObject> _costCoin;
  engine::Ref<engine::Animator> _animationNoMoney;
  WeaponData _weaponData;
  bool _isSelectedElement = false;
  bool _earned = false;
  std::function<void(const WeaponData&)> _onSelect;
  std::function<void(WeaponItem&, const WeaponData&)> _onBuyWeapon;
  std::function<void(const engine::ui::PointerEvent&)> _onDragStart, _onDrag, _onDragEnd;

  // Builds the tile's parts under its object.
  void Build();

  void SetWeaponDataItem(const WeaponData& weapon, bool owned, std::function<void(const WeaponData&)> onSelect,
                         std::function<void(WeaponItem&, const WeaponData&)> onBuyWeapon);
  void UpdateWeaponData(bool owned);
  int WeaponId() const { return _weaponData.weaponId; }

  void Select();
  void Deselect();
  void OnPointerUp();
  void OnBuyWeapon();
  void OnBeginDrag(const engine::ui::PointerEvent& e);
  void OnDrag(const engine::ui::PointerEvent& e);
  void OnEndDrag(const engine::ui::PointerEvent& e);

  void OnEnable() override;

 private:
  void RefreshLook();
  void HideNoMoney();
};

// On each tile: a press that stays a tap selects the tile; one that turns into a
// drag moves the board and selects nothing (the release comes before the drag's end).
class DragItemUI : public engine::Component, public engine::ui::PointerHandler {
 public:
  engine::Ref<WeaponItem> _weaponItem;
  bool _allowPointerUp = true;

  bool TakesPress() const override { return true; }
  bool TakesDrag() const override { return true; }
  void OnPointerDown(const engine::ui::PointerEvent& e) override;
  void OnPointerUp(const engine::ui::PointerEvent& e) override;
  void OnBeginDrag(const engine::ui::PointerEvent& e) override;
  void OnDrag(const engine::ui::PointerEvent& e) override;
  void OnEndDrag(const engine::ui::PointerEvent& e) override;
};
