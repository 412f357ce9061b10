#pragma once
// Editable text: a click focuses it, typed characters go in (up to characterLimit),
// Backspace removes the last one, Return (or a press elsewhere) ends editing.
// A password field shows stars.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

namespace engine::ui {

class Text;

enum class ContentType { Standard, Password, IntegerNumber };

class InputField : public Component, public PointerHandler {
 public:
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // code points; 0: no limit
  bool interactable = true;

  const std::string& text() const { return text_; }
  void SetText(const std::string& text);
  void SetTextComponent(Text* text) { textComponent_ = text; Refresh(); }
  void SetPlaceholder(Text* placeholder) { placeholder_ = placeholder; Refresh(); }

  bool isFocused() const;
  void Focus();
  void EndEdit();

  // From the UI system while focused.
  void Type(char32_t character);
  void Key(engine::Key key);

  bool TakesClick() const override { return interactable; }
  void OnPointerClick(const PointerEvent&) override { Focus(); }
  void Update() override;
  void OnDisable() override;

 private:
  void Refresh();
  std::string text_;
  Ref<Text> textComponent_, placeholder_;
  bool editing_ = false;
};

}  // namespace engine::ui
