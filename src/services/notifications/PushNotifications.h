#pragma once
// Logs what the backend's cloud messaging tells the device: that a device token
// came (never its value) and who sent a message. The online layer raises the two
// events of CloudMessages once it listens to the backend's messages.
#include <string>

#include "foundation/Event.h"
#include "foundation/Singelton.h"

struct CloudMessages {
  Event<const std::string&> tokenReceived{"PushNotifications.TokenReceived"};
  Event<const std::string&> messageReceived{"PushNotifications.MessageReceived"};  // the sender

  static CloudMessages& Of() {
    return engine::Engine::Current().instances().Own<CloudMessages>([] { return std::make_unique<CloudMessages>(); });
  }
};

class PushNotifications : public Singelton<PushNotifications> {
 public:
  void Start() override;
};
