/*
 * Builds the shared popup view once, then reuses it for each message.
 */
#include "shell/screens/popups/MessagePopup.h"

#include "shell/screens/popups/PopupView.h"
#include "shell/ui/UiText.h"

using namespace engine;

namespace Popups {

void MessagePopup::EnsureView() {
  // Both Awake and InitPopup come here, so whichever runs first builds the view and the other adds
  // no second panel or listener.
  if (built_) return;
  built_ = true;
  PopupView view = BuildPopupView(gameObject(), kPopupOrder, false);
  if (!_messageText) _messageText = view.message;
  accept_ = view.ok;
  if (ui::Button* b = accept_.Get()) {
    Ref<MessagePopup> self(this);
    b->onClick.AddListener([self] {
      if (MessagePopup* p = self.Get()) p->OnClickAccept();
    });
  }
}

void MessagePopup::OnEnable() { SetButtonLabel(accept_.Get(), "ok", "OK"); }

void MessagePopup::InitPopup(const std::string& message, Callback onAcceptAction) {
  Log::Info("Show");
  EnsureView();
  if (ui::Text* t = _messageText.Get()) t->text = message;
  _onAcceptAction = std::move(onAcceptAction);
  Show();
}

void MessagePopup::OnClickAccept() {
  // The caller's action runs while the popup is still showing; ClosePopup then notifies the opener
  // and hides it.
  if (_onAcceptAction) _onAcceptAction(this);
  ClosePopup();
}

}  // namespace Popups
