/*
 * Keeps at most one message subscription on the client, moved when the signed-in uid changes and
 * dropped with the listener.
 */
#include "online/messages/CloudMessageListener.h"

#include "services/notifications/PushNotifications.h"

using engine::BackendClient;
using engine::BackendMessage;
using engine::BackendUser;

CloudMessageListener::CloudMessageListener(BackendClient& client) : client_(client) {
  authListener_ = client_.AddAuthStateListener([this](const BackendUser& user) { OnUser(user); });
}

CloudMessageListener::~CloudMessageListener() {
  // The callback holds this object's address, so it has to be removed before the object goes.
  client_.RemoveAuthStateListener(authListener_);
  if (messages_) client_.StopListening(*messages_);
}

void CloudMessageListener::OnUser(const BackendUser& user) {
  // A repeated report of the same user must not restart the listening.
  if (user.uid == uid_) return;
  if (messages_) client_.StopListening(*messages_);
  messages_.reset();
  uid_ = user.uid;
  if (!user.SignedIn()) return;
  messages_ = client_.ListenMessages(
      [](const BackendMessage& message) { CloudMessages::Of().messageReceived.Raise(message.from); });
}
