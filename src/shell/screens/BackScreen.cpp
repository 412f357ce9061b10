/*
 * Builds the leave-match panel once and routes its two buttons. Awake or Show may come first, so
 * both go through EnsureView, where built_ prevents a second view and doubled listeners.
 */
#include "shell/screens/BackScreen.h"

#include "shell/screens/popups/PopupView.h"
#include "shell/ui/UiText.h"

using namespace engine;

namespace UI {

void BackScreen::EnsureView() {
  if (built_) return;
  built_ = true;
  PopupView view = BuildPopupView(gameObject(), kPanelOrder, true);
  ok_ = view.ok;
  close_ = view.close;
  // The listeners hold a Ref and look it up at each click, so they do nothing once it no longer
  // yields a screen.
  Ref<BackScreen> self(this);
  if (ui::Button* b = ok_.Get()) b->onClick.AddListener([self] { if (BackScreen* s = self.Get()) s->OnClickOk(); });
  if (ui::Button* b = close_.Get()) b->onClick.AddListener([self] { if (BackScreen* s = self.Get()) s->OnClose(); });
  FollowLanguage(view.message.Get(), "backToMenu", "Leave the match?");
}

void BackScreen::Show(std::function<void()> onClickOk) {
  EnsureView();
  gameObject().SetActive(true);
  SetButtonLabel(ok_.Get(), "ok", "OK");
  _onClickOk = std::move(onClickOk);
}

void BackScreen::OnClickOk() {
  gameObject().SetActive(false);
  // Time scale is left to the action here; only the cross sets it back to 1.
  if (_onClickOk) _onClickOk();
}

void BackScreen::OnClose() {
  gameObject().SetActive(false);
  Time::SetTimeScale(1);
}

}  // namespace UI
