/*
 * Passes messages to the one message popup and runs second-by-second countdowns as coroutines.
 */
#include "shell/screens/popups/PopupsManager.h"

using namespace engine;

namespace Popups {

BasePopup* PopupsManager::ShowMessagePopup(const std::string& message, BasePopup::Callback onAcceptAction) {
  MessagePopup* popup = _messagePopup.Get();
  // With no popup assigned the message is only logged, the action is dropped and the caller gets
  // null.
  if (!popup) {
    Log::Error(Format("PopupsManager: no message popup for '{0}'", message));
    return nullptr;
  }
  popup->InitPopup(message, std::move(onAcceptAction));
  return popup;
}

void PopupsManager::ShowMessage(const std::string& message, std::function<void()> onAccept) {
  BasePopup::Callback accept;
  // An empty onAccept must stay empty: wrapped, it would pass MessagePopup's check and throw when
  // called.
  if (onAccept) accept = [onAccept](BasePopup*) { onAccept(); };
  ShowMessagePopup(message, std::move(accept));
}

RoutineHandle PopupsManager::WaitAndActivateAgain(int time, std::function<void(int)> timeChangeAction,
                                                  std::function<void()> onCompleteTimer) {
  return StartRoutine(CountDown(time, std::move(timeChangeAction), std::move(onCompleteTimer)));
}

Routine PopupsManager::CountDown(int time, std::function<void(int)> timeChangeAction,
                                 std::function<void()> onCompleteTimer) {
  int t = time;
  // For time 3 the action gets 2, 1 and 0, a second apart, then completion runs; zero or less
  // completes at once.
  while (t > 0) {
    co_await WaitForSeconds(1);
    --t;
    if (timeChangeAction) timeChangeAction(t);
  }
  if (onCompleteTimer) onCompleteTimer();
}

}  // namespace Popups
