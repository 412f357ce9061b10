#pragma once
// Hears the messages the backend holds for the user a client is signed in as and
// raises them as the game's cloud messages (PushNotifications logs who sent each).
// It follows the client's sign-in: it listens while someone is signed in, and
// starts again for a new user. The backend gives no device token, so
// tokenReceived is never raised from here.
#include <optional>
#include <string>

#include "platform/backend/BackendClient.h"

class CloudMessageListener {
 public:
  explicit CloudMessageListener(engine::BackendClient& client);
  ~CloudMessageListener();
  CloudMessageListener(const CloudMessageListener&) = delete;
  CloudMessageListener& operator=(const CloudMessageListener&) = delete;

  // The user whose messages are heard; empty while nobody is signed in.
  const std::string& listeningAs() const { return uid_; }

 private:
  void OnUser(const engine::BackendUser& user);
  engine::BackendClient& client_;
  int authListener_ = 0;
  std::optional<engine::BackendClient::ListenerId> messages_;
  std::string uid_;
};
