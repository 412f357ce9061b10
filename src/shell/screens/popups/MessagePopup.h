#pragma once
// A message with one button; the button runs the caller's action (if any) and closes the popup.
#include <string>

#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/popups/BasePopup.h"

namespace Popups {

class MessagePopup : public BasePopup {
 public:
  engine::Ref<engine::ui::Text> _messageText;
  Callback _onAcceptAction;

  void InitPopup(const std::string& message, Callback onAcceptAction);
  void OnClickAccept();

  engine::ui::Button* acceptButton() const { return accept_.Get(); }

  void Awake() override { EnsureView(); }
  void OnEnable() override;

  static void Describe(engine::Fields<MessagePopup>& f) { f.Field("_messageText", &MessagePopup::_messageText); }

 private:
  void EnsureView();
  engine::Ref<engine::ui::Button> accept_;
  bool built_ = false;
};

}  // namespace Popups
