#pragma once
// A list of entries with one selected: a click opens the list over everything
// (with a blocker behind it that closes it), a click on an entry selects it,
// calls onValueChanged with its index and closes the list.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

namespace engine::ui {

class Text;
class Button;

class Dropdown : public Component, public PointerHandler {
 public:
  UiEvent<int> onValueChanged;
  bool interactable = true;
  float itemHeight = 110.0f;

  const std::vector<std::string>& options() const { return options_; }
  void SetOptions(std::vector<std::string> options);
  int value() const { return value_; }
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void SetCaption(Text* caption);

  bool isOpen() const { return bool(list_); }
  void Show();
  void Hide();
  // An entry's button while the list is open.
  Button* Entry(int index) const;

  bool TakesClick() const override { return interactable; }
  void OnPointerClick(const PointerEvent&) override { isOpen() ? Hide() : Show(); }
  void OnDisable() override { Hide(); }

 private:
  void RefreshCaption();
  std::vector<std::string> options_;
  int value_ = 0;
  Ref<Text> caption_;
  Ref<GameObject> list_, blocker_;
  std::vector<Ref<Button>> entries_;
};

}  // namespace engine::ui
