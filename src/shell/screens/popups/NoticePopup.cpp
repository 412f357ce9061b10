/*
 * Builds the shared panel at the component's own sorting order and fills it from its key.
 */
#include "shell/screens/popups/NoticePopup.h"

#include "services/sound/GameSounds.h"
#include "shell/screens/popups/PopupView.h"
#include "shell/ui/UiText.h"

using namespace engine;

void NoticePopup::Awake() {
  PopupView view = BuildPopupView(gameObject(), sortingOrder, false);
  ok_ = view.ok;
  message_ = view.message;
  Ref<NoticePopup> self(this);
  if (ui::Button* b = ok_.Get()) {
    b->onClick.AddListener([self] {
      if (NoticePopup* p = self.Get()) p->OnClickOk();
    });
  }
}

void NoticePopup::OnEnable() {
  // The sound and both texts belong to enabling, so they repeat at each showing.
  Provided<GameSounds>::Get().PlayPopupSound();
  FollowLanguage(message_.Get(), key, english);
  SetButtonLabel(ok_.Get(), "ok", "OK");
}
