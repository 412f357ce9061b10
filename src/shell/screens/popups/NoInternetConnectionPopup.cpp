/*
 * Builds the shared panel and fills its message and button from the language table whenever it is
 * enabled.
 */
#include "shell/screens/popups/NoInternetConnectionPopup.h"

#include "shell/screens/popups/PopupView.h"
#include "shell/ui/UiText.h"

using namespace engine;

void NoInternetConnectionPopup::Awake() {
  PopupView view = BuildPopupView(gameObject(), kPanelOrder, false);
  view_ok_ = view.ok;
  message_ = view.message;
  // The listener checks this Ref on each tap, so it never calls through an empty one.
  Ref<NoInternetConnectionPopup> self(this);
  if (ui::Button* b = view_ok_.Get()) {
    b->onClick.AddListener([self] {
      if (NoInternetConnectionPopup* p = self.Get()) p->OnClickOk();
    });
  }
}

void NoInternetConnectionPopup::OnEnable() {
  FollowLanguage(message_.Get(), "noInternetConnection", "No Internet Connection!");
  SetButtonLabel(view_ok_.Get(), "ok", "OK");
}
