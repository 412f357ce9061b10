#pragma once
// The "leave the match?" panel: OK runs the caller's action, the cross closes it
// and lets game time run again (the caller stops it before showing the panel).
#include <functional>

#include "platform/Engine.h"
#include "platform/ui/UI.h"

namespace UI {

class BackScreen : public engine::Component {
 public:
  std::function<void()> _onClickOk;

  void Show(std::function<void()> onClickOk);
  void OnClickOk();
  void OnClose();

  engine::ui::Button* okButton() const { return ok_.Get(); }
  engine::ui::Button* closeButton() const { return close_.Get(); }

  void Awake() override { EnsureView(); }

 private:
  void EnsureView();
  engine::Ref<engine::ui::Button> ok_, close_;
  bool built_ = false;
};

}  // namespace UI
