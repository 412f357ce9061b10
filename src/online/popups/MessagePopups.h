#pragma once
// The message popup as online logic shows it ("User decline you request", the
// sign-in results). The popups manager provides this (Provided<MessagePopups>);
// without it a message is only logged.
#include <functional>
#include <string>

#include "foundation/Provided.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

class MessagePopups {
 public:
  virtual ~MessagePopups() = default;
  // `onAccept` runs when the player presses the popup's button; it may be empty.
  virtual void ShowMessage(const std::string& message, std::function<void()> onAccept) {
    engine::Log::Info(engine::Format("Message (no popups in the game yet): {0}", message));
    (void)onAccept;
  }

  static MessagePopups& Default() {
    static MessagePopups logging;
    return logging;
  }
};
