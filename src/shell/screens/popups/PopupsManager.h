#pragma once
// Owns the game's popups and keeps them across scene loads; a second manager
// (the main scene loaded again) destroys itself. Online logic reaches the
// message popup through MessagePopups.
#include <functional>
#include <string>

#include "foundation/SingleInstance.h"
#include "online/popups/MessagePopups.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "shell/screens/popups/MessagePopup.h"

namespace Popups {

class PopupsManager : public SingleInstance<PopupsManager, Second::DestroysItself, Survives::Yes>,
                      public MessagePopups {
 public:
  static PopupsManager* Instance() { return Find(); }

  engine::Ref<MessagePopup> _messagePopup;

  // Sets up and shows the message popup; `onAcceptAction` may be empty.
  BasePopup* ShowMessagePopup(const std::string& message, BasePopup::Callback onAcceptAction);
  // Every second for `time` seconds: `timeChangeAction(secondsLeft)`; then `onCompleteTimer`.
  engine::RoutineHandle WaitAndActivateAgain(int time, std::function<void(int)> timeChangeAction,
                                             std::function<void()> onCompleteTimer);

  void ShowMessage(const std::string& message, std::function<void()> onAccept) override;

  void Awake() override { Provided<MessagePopups>::Provide(*this, this); }

  static void Describe(engine::Fields<PopupsManager>& f) { f.Field("_messagePopup", &PopupsManager::_messagePopup); }

 private:
  engine::Routine CountDown(int time, std::function<void(int)> timeChangeAction, std::function<void()> onCompleteTimer);
};

}  // namespace Popups
