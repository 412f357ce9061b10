// Messages the backend holds for the game's signed-in player arrive as cloud
// messages, and PushNotifications logs who sent them.
#include <gtest/gtest.h>

#include "fixtures/TestSupport.h"
#include "online/LeaderBoardsSupport.h"
#include "services/notifications/PushNotifications.h"

using namespace engine;

namespace boards_test {
namespace {

// Send delivers a message from a separate client and waits until the backend has accepted it;
// SignInPlayer signs in through the game's own controller. The tests then watch the log, where an
// incoming message shows up with its sender's id.
class CloudMessagesTest : public BoardsTest {
 protected:
  void Send(BackendClient& from, const std::string& to) {
    std::optional<BackendResult> sent;
    from.SendMessage(to, {{"text", "come and play"}}, [&](BackendResult r) { sent = r; });
    ASSERT_TRUE(Await([&] { return sent.has_value(); }));
    ASSERT_TRUE(sent->ok()) << sent->message;
  }
  // Returns a value, so it has to use EXPECT: a fatal assertion needs a void function. The tests
  // therefore check the returned id before they go on.
  std::string SignInPlayer() {
    std::optional<bool> signedIn;
    Controller().Authentication([&](bool ok) { signedIn = ok; });
    EXPECT_TRUE(Await([&] { return signedIn.has_value(); }));
    EXPECT_TRUE(signedIn.value_or(false));
    return Controller().client()->CurrentUser().uid;
  }
};

TEST_F(CloudMessagesTest, MessageToThePlayerIsLoggedWithItsSenderOnly) {
  StartBackend();
  LoadMain();
  testing_support::LogCapture log;
  const std::string player = SignInPlayer();
  ASSERT_FALSE(player.empty());
  auto friendClient = SignedUpClient("friend@example.test");
  auto strangerClient = SignedUpClient("stranger@example.test");
  auto otherClient = SignedUpClient("other@example.test");
  const std::string sender = friendClient->CurrentUser().uid;
  const std::string stranger = strangerClient->CurrentUser().uid;

  // Sent and accepted before the player's own message, so if it were delivered to the wrong user
  // it would have a chance to show up before the checks below.
  Send(*strangerClient, otherClient->CurrentUser().uid);  // not for this player
  Send(*friendClient, player);
  ASSERT_TRUE(Await([&] { return log.Has("Received a new message from: " + sender); }));
  EXPECT_EQ(CloudMessages::Of().messageReceived.raised(), 1);
  EXPECT_FALSE(log.Has("Received a new message from: " + stranger));
  EXPECT_EQ(CloudMessages::Of().tokenReceived.raised(), 0);  // the backend gives no device token

  Send(*friendClient, player);  // each message once, the stream kept open
  // The total must reach exactly 2: the first message is not repeated, and the listener still
  // works after delivering one.
  ASSERT_TRUE(Await([&] { return log.Count("Received a new message from: " + sender) == 2; }));
}

TEST_F(CloudMessagesTest, AnotherSignInListensAsTheNewUser) {
  StartBackend();
  LoadMain();
  const std::string first = SignInPlayer();
  ASSERT_FALSE(first.empty());
  // The same client object is signed out and signed up again, so the listening has to follow the
  // change of user inside one client.
  BackendClient& client = *Controller().client();
  std::optional<BackendResult> out;
  client.SignOut([&](BackendResult r) { out = r; });
  ASSERT_TRUE(Await([&] { return out.has_value(); }));
  std::optional<BackendResult> in;
  client.SignUp("second@example.test", "a long enough password", [&](BackendResult r, BackendUser) { in = r; });
  ASSERT_TRUE(Await([&] { return in.has_value(); }));
  ASSERT_TRUE(in->ok()) << in->message;
  const std::string second = client.CurrentUser().uid;
  ASSERT_NE(second, first);

  auto toFirst = SignedUpClient("old-friend@example.test");
  auto toSecond = SignedUpClient("new-friend@example.test");
  testing_support::LogCapture log;
  // The message to the former user goes first; by the time the second one is logged, the first has
  // had its chance to appear.
  Send(*toFirst, first);
  Send(*toSecond, second);
  ASSERT_TRUE(Await([&] { return log.Has("Received a new message from: " + toSecond->CurrentUser().uid); }));
  // Listening must have moved to the new user, not merely been added: a message for the former one
  // is no longer reported.
  EXPECT_FALSE(log.Has("Received a new message from: " + toFirst->CurrentUser().uid));
}

}  // namespace
}  // namespace boards_test
