// The challenge entries of two players' nodes, written and heard through a
// backend running in-process: what each listener hands on, its gate, and that
// it is attached once whatever the subscribing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "fixtures/TestSupport.h"
#include "online/LeaderBoardsSupport.h"
#include "online/challenges/ChallengeRecords.h"

using namespace engine;

namespace boards_test {
namespace {

// What the records handed on, in order, as text: "challenge X", "answer 1", "start X", "error ENTRY".
struct Heard {
  // The handlers capture this object by address, so a Heard must stay in place while its records
  // can still call it. The tests declare it before the ChallengeRecords, which are then destroyed
  // first.
  std::vector<std::string> lines;
  // The initializers fill the struct by position, so their order must follow its fields:
  // challenge, answer, start, error.
  ChallengeRecords::Handlers Handlers() {
    return {[this](const std::string& uid) { lines.push_back("challenge " + uid); },
            [this](bool accepted) { lines.push_back(accepted ? "answer 1" : "answer 0"); },
            [this](const std::string& room) { lines.push_back("start " + room); },
            [this](const std::string& entry, const BackendResult&) { lines.push_back("error " + entry); }};
  }
};

// Turns the callback interface into straight-line tests. Set, Get and Wait each start one
// operation, run frames through Await until its callback has come, and return the result. Set
// writes straight to a node, as another device might, while Wait wraps the writes of
// ChallengeRecords itself.
class ChallengeRecordsTest : public BoardsTest {
 protected:
  // Starts the backend with `rules` and loads the Main scene.
  void StartWithRules(const std::string& rules) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // rules.
    rulesFile_ = std::filesystem::temp_directory_path() / ("tbm-challenge-rules-" + std::to_string(getpid()));
    // The unnamed stream is closed at the end of this statement, so the rules are on disk before
    // the backend is started with them.
    std::ofstream(rulesFile_) << rules;
    StartBackend(rulesFile_.string());
    LoadMain();
  }
  void TearDown() override {
    BoardsTest::TearDown();
    // Runs after the base TearDown, so the file outlasts the fixture's own shutdown. The path is
    // empty for tests that use the backend's own rules, and then there is nothing to remove.
    if (!rulesFile_.empty()) std::filesystem::remove(rulesFile_);
  }
  BackendResult Set(BackendClient& client, const std::string& path, const Json& value) {
    std::optional<BackendResult> r;
    client.Set(path, value, [&](BackendResult result) { r = result; });
    EXPECT_TRUE(Await([&] { return r.has_value(); }));
    // If the wait ran out, the test is already marked failed and a default result is returned so
    // that the caller can go on.
    return r.value_or(BackendResult{});
  }
  Json Get(BackendClient& client, const std::string& path) {
    std::optional<Json> value;
    client.Get(path, [&](BackendResult r, Json v) {
      EXPECT_TRUE(r.ok()) << r.message;
      // Stored even when the read failed, so Await ends at once and the error message is reported
      // instead of a timeout.
      value = std::move(v);
    });
    EXPECT_TRUE(Await([&] { return value.has_value(); }));
    return value.value_or(Json());
  }
  // The caller passes a lambda that receives the completion callback and hands it to the write
  // under test, so one helper serves writes with different arguments.
  BackendResult Wait(std::function<void(ChallengeRecords::Done)> write) {
    std::optional<BackendResult> r;
    write([&](BackendResult result) { r = result; });
    EXPECT_TRUE(Await([&] { return r.has_value(); }));
    return r.value_or(BackendResult{});
  }

  std::filesystem::path rulesFile_;
};

// The owner may write any text or number into its own challenge entries, so the
// test can put there what another device might.
const char* kOpenRules = R"({"paths": {
  "$uid": {"read": ["owner"]},
  "$uid/$entry": {"read": ["owner"], "write": [{"who": "owner", "value": {"type": "string"}},
                                               {"who": "owner", "value": {"type": "integer"}}]}}})";

TEST_F(ChallengeRecordsTest, EachListenerHandsOnOnlyWhatItsEntryMeans) {
  StartWithRules(kOpenRules);
  auto owner = SignedUpClient("owner@example.test");
  const std::string uid = owner->CurrentUser().uid;
  struct Case {
    const char* entry;
    // A member pointer lets one loop drive all three subscriptions.
    void (ChallengeRecords::*subscribe)();
    std::vector<Json> written;
    std::vector<std::string> handedOn;
  } cases[] = {
      {ChallengeRecords::kChallenge, &ChallengeRecords::SubscribeOnChallengeRequest,
       {"0", "friend-a", "", "friend-b", 7, "0", "friend-a"},
       {"challenge friend-a", "challenge friend-b", "challenge friend-a"}},
      {ChallengeRecords::kChallengeAccept, &ChallengeRecords::SubscribeOnAnswerChallengeRequest,
       {"-1", "1", "", "0", "-1", "yes", 1, "1"},
       {"answer 1", "answer 0", "answer 1"}},
      {ChallengeRecords::kChallengeStartBattle, &ChallengeRecords::SubscribeOnStartChallengeBattle,
       {"", "room-a", "", "room-b"},
       {"start room-a", "start room-b"}},
  };
  // The same text can mean different things by entry: "0" is no challenge but is a refusal as an
  // answer. Empty strings are dropped for all three, and so are the number 7 as a challenge and
  // the number 1 as an answer, since those entries carry strings. A repeated "friend-a" is handed
  // on again when other values came between.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Heard heard;
    ChallengeRecords records(*owner, heard.Handlers());
    testing_support::LogCapture log;
    (records.*c.subscribe)();
    // Each value is heard before the next is written: a value is never heard twice.
    std::map<std::string, int> times;
    for (const Json& value : c.written) {
      // The dumped form keeps the quotes, so the string "1" and the number 1 are counted as
      // different lines.
      const std::string line = " heard " + value.dump();
      // How often this value has now been written. The second "friend-a" waits for a count of 2,
      // because the line from the first is still in the log.
      const int nth = ++times[line];
      ASSERT_TRUE(Set(*owner, uid + "/" + c.entry, value).ok());
      // Waits on the log and not on the handlers, since a value that is dropped reaches no handler
      // but is still logged as heard.
      ASSERT_TRUE(Await([&] { return log.Count(line) == nth; })) << value.dump();
    }
    EXPECT_EQ(heard.lines, c.handedOn);
  }
}

// Two separate states are at work: whether the listener is attached to the backend, and whether
// its gate is open. Unsubscribing closes the gate and leaves the listener in place, so subscribing
// again must open the gate without attaching a second one.
TEST_F(ChallengeRecordsTest, AClosedGateDropsNotificationsAndAListenerIsAttachedOnce) {
  StartWithRules(kOpenRules);
  auto owner = SignedUpClient("owner@example.test");
  const std::string uid = owner->CurrentUser().uid;
  Heard heard;
  ChallengeRecords records(*owner, heard.Handlers());
  testing_support::LogCapture log;

  records.SubscribeOnChallengeRequest();
  records.UnsubscribeOnChallengeRequest();
  EXPECT_TRUE(records.challengeListenerAttached());
  EXPECT_FALSE(records.challengeRequestSubscribed());
  ASSERT_TRUE(Set(*owner, uid + "/Challenge", "while-closed").ok());
  // The log line proves that the change did arrive and was dropped. Without this wait, the empty
  // list below could just mean that nothing had come yet.
  ASSERT_TRUE(
      Await([&] { return log.Has("ChallengeRequestIdChanged heard \"while-closed\", not listening: ignored"); }));
  EXPECT_TRUE(heard.lines.empty());

  // Opened again: the one listener hears each change once.
  records.SubscribeOnChallengeRequest();
  records.SubscribeOnChallengeRequest();
  ASSERT_TRUE(Set(*owner, uid + "/Challenge", "friend-a").ok());
  ASSERT_TRUE(Set(*owner, uid + "/Challenge", "friend-b").ok());
  ASSERT_TRUE(Await([&] { return heard.lines.size() >= 2; }));
  // The wait above ends at two lines; these extra frames give a duplicate from a second listener
  // time to show.
  Frames(30);
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"challenge friend-a", "challenge friend-b"}));
  // Three calls were made but two are logged: the first and the reopening. The third found the
  // gate open and did nothing. The match is case-sensitive, so the "Unsubscribe" line is not
  // counted here.
  EXPECT_EQ(log.Count("SubscribeOnChallengeRequest."), 2);
  EXPECT_EQ(log.Count("UnsubscribeOnChallengeRequest."), 1);
}

TEST_F(ChallengeRecordsTest, BattleStartAndAnswerShareOneGateThatListeningForChallengesCloses) {
  StartWithRules(kOpenRules);
  auto owner = SignedUpClient("owner@example.test");
  const std::string uid = owner->CurrentUser().uid;
  Heard heard;
  ChallengeRecords records(*owner, heard.Handlers());

  records.SubscribeOnAnswerChallengeRequest();  // the answer listener is attached
  // Leaves the answer listener attached behind a closed gate, which the next subscription opens
  // from the other side.
  records.UnsubscribeOnAnswerChallengeRequest();
  records.SubscribeOnStartChallengeBattle();
  EXPECT_TRUE(records.challengeRequestStartBattleSubscribed());
  records.SubscribeOnAnswerChallengeRequest();  // the gate is already open: nothing
  EXPECT_TRUE(records.answerListenerAttached());
  EXPECT_TRUE(records.startBattleListenerAttached());

  // Awaiting the battle start, an answer to an earlier challenge is heard too.
  ASSERT_TRUE(Set(*owner, uid + "/ChallengeAccept", "1").ok());
  ASSERT_TRUE(Set(*owner, uid + "/ChallengeStartBattle", "room-a").ok());
  ASSERT_TRUE(Await([&] { return heard.lines.size() >= 2; }));
  // Compared as a set because the two values come from different entries, and the test does not
  // depend on which is heard first.
  EXPECT_EQ(std::set<std::string>(heard.lines.begin(), heard.lines.end()),
            (std::set<std::string>{"answer 1", "start room-a"}));

  // Going back to listening for challenges closes the shared gate, so a late answer or battle
  // start is no longer acted on.
  records.SubscribeOnChallengeRequest();
  EXPECT_FALSE(records.challengeRequestStartBattleSubscribed());
  testing_support::LogCapture log;
  ASSERT_TRUE(Set(*owner, uid + "/ChallengeStartBattle", "room-b").ok());
  // The start listener is still attached and hears "room-b"; the gate stops it, and the count
  // stays at the two lines from before.
  ASSERT_TRUE(Await([&] { return log.Has("ChallengeRequestStartBattle heard \"room-b\", not listening: ignored"); }));
  EXPECT_EQ(heard.lines.size(), 2u);
}

TEST_F(ChallengeRecordsTest, AListenerErrorIsHandedOnAndAFailedClearRunsNothing) {
  // The owner may not read its battle start, nor write its challenge entry.
  StartWithRules(R"({"paths": {
    "$uid": {"read": ["owner"]},
    "$uid/ChallengeStartBattle": {"read": []},
    "$uid/Challenge": {"read": ["owner"]}}})");
  auto owner = SignedUpClient("owner@example.test");
  Heard heard;
  ChallengeRecords records(*owner, heard.Handlers());
  testing_support::LogCapture log;
  // The refusal does not come from this call but later, through the error handler, which names the
  // entry it concerns.
  records.SubscribeOnStartChallengeBattle();
  ASSERT_TRUE(Await([&] { return !heard.lines.empty(); }));
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"error ChallengeStartBattle"}));

  bool cleared = false;
  // The callback runs on success alone. Callers subscribe inside it, so a failed clear must not
  // run it, or they would listen over an old value.
  records.ClearChallengeRequest([&] { cleared = true; });
  ASSERT_TRUE(Await([&] { return log.Has("ClearChallengeRequest encountered an error: "); }));
  // The error is already logged; these frames leave room for a callback that comes late.
  Frames(10);
  EXPECT_FALSE(cleared);
  EXPECT_EQ(log.Count("ClearChallengeRequest Clear succeeded."), 0);
}

// Under the backend's own rules: A challenges B, B accepts, A opens the room, and the push message goes to B.
TEST_F(ChallengeRecordsTest, AChallengeGoesThroughBothNodes) {
  StartBackend();
  LoadMain();
  std::vector<BackendMessage> toB;  // outlives the client that fills it
  auto a = SignedUpClient("challenger@example.test");
  auto b = SignedUpClient("friend@example.test");
  const std::string uidA = a->CurrentUser().uid, uidB = b->CurrentUser().uid;
  Heard heardA, heardB;
  ChallengeRecords recordsA(*a, heardA.Handlers()), recordsB(*b, heardB.Handlers());
  b->ListenMessages([&](const BackendMessage& m) { toB.push_back(m); });

  bool listening = false;
  // B subscribes inside the callback, once the old value is gone. Subscribing first could hand on
  // a challenge left over from an earlier session.
  recordsB.ClearChallengeRequest([&] {
    recordsB.SubscribeOnChallengeRequest();
    listening = true;
  });
  ASSERT_TRUE(Await([&] { return listening; }));
  bool waiting = false;
  recordsA.ClearChallengeAnswerRequest([&] {
    recordsA.SubscribeOnAnswerChallengeRequest();
    waiting = true;
  });
  ASSERT_TRUE(Await([&] { return waiting; }));
  // A cleared answer is "-1", which the listener takes as neither yes nor no, while a cleared
  // challenge is an empty string.
  EXPECT_EQ(Get(*a, uidA + "/ChallengeAccept"), "-1");

  // The write goes into B's node and carries A's user id, which is how B learns who is
  // challenging.
  ASSERT_TRUE(Wait([&](auto done) { recordsA.SendChallengeRequest(uidB, done); }).ok());
  ASSERT_TRUE(Wait([&](auto done) { recordsA.SendMessageToUser(uidB, done); }).ok());
  ASSERT_TRUE(Await([&] { return !heardB.lines.empty(); }));
  EXPECT_EQ(heardB.lines, (std::vector<std::string>{"challenge " + uidA}));

  recordsB.UnsubscribeOnChallengeRequest();
  bool awaitingStart = false;
  // B clears and listens for the start before it accepts. If it answered first, A could write the
  // room name early and this clear would wipe it.
  recordsB.ClearChallengeStartRequest([&] {
    recordsB.SubscribeOnStartChallengeBattle();
    awaitingStart = true;
  });
  ASSERT_TRUE(Await([&] { return awaitingStart; }));
  ASSERT_TRUE(Wait([&](auto done) { recordsB.SendResultOfRequest(uidA, true, done); }).ok());
  ASSERT_TRUE(Await([&] { return !heardA.lines.empty(); }));
  EXPECT_EQ(heardA.lines, (std::vector<std::string>{"answer 1"}));

  ASSERT_TRUE(Wait([&](auto done) { recordsA.SendRoomName(uidB, done); }).ok());
  ASSERT_TRUE(Await([&] { return heardB.lines.size() == 2; }));
  // The room name A sends is its own user id, so B receives the same id it got with the challenge.
  EXPECT_EQ(heardB.lines.back(), "start " + uidA);

  bool clearedB = false;
  recordsB.ClearChallengeRequest([&] { clearedB = true; });
  ASSERT_TRUE(Await([&] { return clearedB; }));
  EXPECT_EQ(Get(*b, uidB + "/Challenge"), "");

  // The push message travels apart from the node entries, so it has its own wait and may have
  // arrived at any point since it was sent.
  ASSERT_TRUE(Await([&] { return !toB.empty(); }));
  EXPECT_EQ(toB[0].from, uidA);
  EXPECT_EQ(toB[0].data, ChallengeRecords::PushMessageData());
  // Pins the literal text as well, since the comparison above would still pass if PushMessageData
  // changed.
  EXPECT_EQ(toB[0].data, (Json{{"Title", "test title"}, {"Body", "Test body"}}));
}

TEST_F(ChallengeRecordsTest, NoWriteLeavesItsNodeWithoutAUserOrWithABadId) {
  StartBackend();
  LoadMain();
  auto a = SignedUpClient("challenger@example.test");
  ChallengeRecords records(*a);
  // An empty id, one with a path separator, a parent step and a line break: each could make the
  // path point somewhere other than a single user's node.
  for (const char* bad : {"", "other/Challenge", "..", "a\nb"}) {
    SCOPED_TRACE(bad);
    BackendResult r = Wait([&](auto done) { records.SendChallengeRequest(bad, done); });
    EXPECT_FALSE(r.ok());
    // The message shows that the id check refused the write, and not the backend's rules.
    EXPECT_NE(r.message.find("not a user id"), std::string::npos) << r.message;
    EXPECT_FALSE(Wait([&](auto done) { records.SendRoomName(bad, done); }).ok());
    EXPECT_FALSE(Wait([&](auto done) { records.SendResultOfRequest(bad, true, done); }).ok());
  }

  std::optional<BackendResult> out;
  a->SignOut([&](BackendResult r) { out = r; });
  ASSERT_TRUE(Await([&] { return out.has_value(); }));
  ChallengeRecords signedOut(*a);
  // The id is well formed here, so the failure comes from having no signed-in user.
  EXPECT_FALSE(Wait([&](auto done) { signedOut.SendChallengeRequest("someone", done); }).ok());
  signedOut.SubscribeOnChallengeRequest();
  // Without a user there is no node to listen to, so neither the gate nor the listener changes.
  EXPECT_FALSE(signedOut.challengeRequestSubscribed());
  EXPECT_FALSE(signedOut.challengeListenerAttached());
}

}  // namespace
}  // namespace boards_test
