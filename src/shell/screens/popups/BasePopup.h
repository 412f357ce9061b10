#pragma once
// The base of the popups: closing tells whoever opened it, then hides it.
#include <functional>

#include "platform/Engine.h"
#include "services/sound/GameSounds.h"

namespace Popups {

class BasePopup : public engine::Component {
 public:
  using Callback = std::function<void(BasePopup*)>;
  Callback _onClosePopup;

  virtual void InitPopup(Callback onClosePopup) { _onClosePopup = std::move(onClosePopup); }
  virtual void Hide() { gameObject().SetActive(false); }
  virtual void ClosePopup() {
    if (_onClosePopup) _onClosePopup(this);
    Hide();
  }
  virtual void Show() {
    engine::Log::Info(gameObject().name());
    if (!gameObject().activeSelf()) Provided<GameSounds>::Get().PlayPopupSound();
    gameObject().SetActive(true);
  }
};

}  // namespace Popups
