/*
 * Start subscribes two handlers to the shared CloudMessages events; they only write log lines, so
 * a message changes no game state here.
 */
#include "services/notifications/PushNotifications.h"

using engine::Log;

void PushNotifications::Start() {
  CloudMessages& messages = CloudMessages::Of();
  messages.tokenReceived.Subscribe(
      [](const std::string&) { Log::Info("Received Registration Token: a device token was received"); }, this);
  messages.messageReceived.Subscribe(
      [](const std::string& sender) { Log::Info("Received a new message from: " + sender); }, this);
}
