#pragma once
// The panel that says "No Internet Connection!", closed by its OK button. The
// screen registry shows it (noInternetConnectionPopup).
#include "platform/Engine.h"
#include "platform/ui/UI.h"

class NoInternetConnectionPopup : public engine::Component {
 public:
  engine::ui::Button* okButton() const { return view_ok_.Get(); }
  engine::ui::Text* messageText() const { return message_.Get(); }

  void Awake() override;
  void OnEnable() override;
  void OnClickOk() { gameObject().SetActive(false); }

 private:
  engine::Ref<engine::ui::Button> view_ok_;
  engine::Ref<engine::ui::Text> message_;
};
