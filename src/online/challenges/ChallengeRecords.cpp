/*
 * Passes challenges between two players by writing small text entries into each other's backend
 * nodes and listening to one's own. Writes go through WriteEntry, which refuses bad ids, logs the
 * outcome and then calls the caller back. A notification takes the other way: the listener finds
 * the live object through self_, Heard checks the gate, TextOf reads the value, and a handler is
 * called if the value means something. Subscribing needs a signed-in user the first time, because
 * that is when the listener is attached.
 */
#include "online/challenges/ChallengeRecords.h"

#include <algorithm>

#include "platform/core/Log.h"

using engine::BackendResult;
using engine::Json;
using engine::Log;

namespace {

BackendResult Refused(std::string why) {
  BackendResult r;
  r.outcome = engine::Outcome::Failed;
  r.message = std::move(why);
  return r;
}

// A user id names one node: a text that could reach past it (a "/") or that
// the tree cannot hold is never written into a path.
bool OneSegment(const std::string& uid) {
  // The cast matters where char is signed: without it, bytes from 0x80 up would be negative, count
  // as below 0x20, and ids with non-ASCII letters would be refused.
  return !uid.empty() && uid != "." && uid != ".." &&
         std::none_of(uid.begin(), uid.end(), [](char c) { return c == '/' || (unsigned char)c < 0x20; });
}

// The entry's text; nullopt when it is absent. A value of another type is not
// one the game writes: it is logged and read as absent.
std::optional<std::string> TextOf(const Json& value, const char* handler) {
  // An empty text comes back as "", not nullopt, so callers for whom "" means nothing must test
  // for both.
  if (value.is_string()) return value.get<std::string>();
  if (!value.is_null()) Log::Warning(std::string(handler) + " ignored a value that is not text: " + value.dump());
  return std::nullopt;
}

}  // namespace

// self_ is a shared cell holding this object's address. Client callbacks keep only a weak pointer
// to it, so they neither prolong the records' life nor call into them once they are gone.
ChallengeRecords::ChallengeRecords(engine::BackendClient& client, Handlers handlers)
    : client_(client), handlers_(std::move(handlers)), self_(std::make_shared<ChallengeRecords*>(this)) {}

ChallengeRecords::~ChallengeRecords() {
  *self_ = nullptr;  // answers already on their way find no records
  for (auto& id : {challengeListener_, startBattleListener_, answerListener_})
    if (id) client_.StopListening(*id);
}

std::string ChallengeRecords::OwnUid() const { return client_.CurrentUser().uid; }

engine::Json ChallengeRecords::PushMessageData() { return {{"Title", "test title"}, {"Body", "Test body"}}; }

// The result is logged even when the records are destroyed before the answer comes; `done` is then
// dropped, since what it refers to may be gone too.
void ChallengeRecords::WriteEntry(const std::string& uid, const char* entry, const std::string& value,
                                  std::string succeeded, std::string failed, Done done) {
  // The sign-in test also covers Clear, which passes its own uid as the target: signed out, that
  // uid is empty and the message says so instead of calling it a bad id.
  if (OwnUid().empty() || !OneSegment(uid)) {
    BackendResult r = Refused(OwnUid().empty() ? "nobody is signed in" : "not a user id: '" + uid + "'");
    Log::Warning(failed + r.message);
    if (done) done(r);
    return;
  }
  std::weak_ptr<ChallengeRecords*> self = self_;
  auto answer = [self, succeeded = std::move(succeeded), failed = std::move(failed),
                 done = std::move(done)](BackendResult r) {
    if (r.ok())
      Log::Info(succeeded);
    else
      Log::Warning(failed + r.message);
    auto alive = self.lock();
    if (alive && *alive && done) done(r);
  };
  // For uid "u7" and the entry kChallenge the path is "u7/Challenge".
  client_.Set(uid + "/" + entry, value, std::move(answer));
}

// Signed out, OwnUid() is "" here, which would read as a cleared challenge; WriteEntry refuses
// before that value is written.
void ChallengeRecords::SendChallengeRequest(const std::string& friendUid, Done done) {
  WriteEntry(friendUid, kChallenge, OwnUid(), "Challenge changed.", "UpdateUserProfileAsync encountered an error: ",
             std::move(done));
}

void ChallengeRecords::SendResultOfRequest(const std::string& challengerUid, bool accept, Done done) {
  WriteEntry(challengerUid, kChallengeAccept, accept ? "1" : "0",
             accept ? "SendResultOfRequest Accept set 1." : "SendResultOfRequest Decline set 0.",
             "SendResultOfRequest encountered an error: ", std::move(done));
}

void ChallengeRecords::SendRoomName(const std::string& friendUid, Done done) {
  WriteEntry(friendUid, kChallengeStartBattle, OwnUid(), "ClearChallengeRequest Clear succeeded.",
             "ClearChallengeRequest encountered an error: ", std::move(done));
}

// The values used for clearing are ones the listeners pass over, so hearing one's own clear calls
// no handler.
void ChallengeRecords::Clear(const char* entry, const char* value, std::function<void()> onComplete) {
  WriteEntry(OwnUid(), entry, value, "ClearChallengeRequest Clear succeeded.",
             "ClearChallengeRequest encountered an error: ", [onComplete = std::move(onComplete)](BackendResult r) {
               if (r.ok() && onComplete) onComplete();
             });
}

void ChallengeRecords::ClearChallengeRequest(std::function<void()> onComplete) {
  Clear(kChallenge, "", std::move(onComplete));
}
// "0" would not do as the cleared value: ChallengeAnswerChange hands it on as a decline.
void ChallengeRecords::ClearChallengeAnswerRequest(std::function<void()> onComplete) {
  Clear(kChallengeAccept, "-1", std::move(onComplete));
}
void ChallengeRecords::ClearChallengeStartRequest(std::function<void()> onComplete) {
  Clear(kChallengeStartBattle, "", std::move(onComplete));
}

// Does not go through WriteEntry, so only the friend's id is checked here, not whether somebody is
// signed in; what the client answers is handed to `done`.
void ChallengeRecords::SendMessageToUser(const std::string& friendUid, Done done) {
  if (!OneSegment(friendUid)) {
    BackendResult r = Refused("not a user id: '" + friendUid + "'");
    Log::Warning("SendMessageToUser encountered an error: " + r.message);
    if (done) done(r);
    return;
  }
  std::weak_ptr<ChallengeRecords*> self = self_;
  client_.SendMessage(friendUid, PushMessageData(), [self, done = std::move(done)](BackendResult r) {
    if (!r.ok()) Log::Warning("SendMessageToUser encountered an error: " + r.message);
    auto alive = self.lock();
    if (alive && *alive && done) done(r);
  });
}

// Once attached, the answer is true without looking at the sign-in again, so a gate can be
// reopened without a new listener.
bool ChallengeRecords::Attach(const char* entry, bool& attached, std::optional<ListenerId>& slot, Listener handler) {
  if (attached) return true;
  const std::string own = OwnUid();
  if (own.empty()) return false;
  // Every listener hears the same node: the one of the user first listened as.
  if (listeningAs_.empty()) listeningAs_ = own;
  std::weak_ptr<ChallengeRecords*> self = self_;
  slot = client_.Listen(listeningAs_ + "/" + entry, [self, handler](BackendResult r, const Json& value) {
    auto alive = self.lock();
    if (alive && *alive) ((**alive).*handler)(r, value);
  });
  attached = true;
  return true;
}

bool ChallengeRecords::OpenGate(bool& gate, const char* entry, bool& attached, std::optional<ListenerId>& slot,
                                Listener handler, const char* subscriber) {
  // An open gate gives false, so callers do their follow-up steps only on the change from closed
  // to open.
  if (gate) return false;
  if (!Attach(entry, attached, slot, handler)) {
    Log::Warning(std::string(subscriber) + ": nobody is signed in");
    return false;
  }
  // Set only after Attach succeeded: a call made while signed out leaves the gate closed and can
  // simply be repeated after sign-in.
  gate = true;
  return true;
}

void ChallengeRecords::SubscribeOnChallengeRequest() {
  // A repeated call returns here and leaves the shared gate as it is; only the call that really
  // opens this gate closes the other one.
  if (!OpenGate(_challengeRequestSubscribed, kChallenge, _isSubscribeChallengeRequestSubscriptionExecute,
                challengeListener_, &ChallengeRecords::ChallengeRequestIdChanged, "SubscribeOnChallengeRequest"))
    return;
  Log::Info("SubscribeOnChallengeRequest.");
  UnsubscribeOnStartChallengeBattle();
}

// The listener stays attached. A value that arrives while the gate is closed is dropped, and
// reopening does not ask the client for it again.
void ChallengeRecords::UnsubscribeOnChallengeRequest() {
  if (!_challengeRequestSubscribed) return;
  Log::Info("UnsubscribeOnChallengeRequest.");
  _challengeRequestSubscribed = false;
}

// While the shared gate is open for an answer, this call does nothing and does not attach its
// listener either; close the gate first to switch. Once both listeners are attached, an open gate
// lets both through.
void ChallengeRecords::SubscribeOnStartChallengeBattle() {
  if (OpenGate(_challengeRequestStartBattleSubscribed, kChallengeStartBattle,
               _isSubscribeOnStartChallengeBattleSubscriptionExecute, startBattleListener_,
               &ChallengeRecords::ChallengeRequestStartBattle, "SubscribeOnStartChallengeBattle"))
    Log::Info(" SubscribeOnStartChallengeBattle Subscribe.");
}

void ChallengeRecords::SubscribeOnAnswerChallengeRequest() {
  if (OpenGate(_challengeRequestStartBattleSubscribed, kChallengeAccept,
               _isSubscribeOnAnswerChallengeRequestSubscriptionExecute, answerListener_,
               &ChallengeRecords::ChallengeAnswerChange, "SubscribeOnAnswerChallengeRequest"))
    Log::Info(" SubscribeOnStartChallengeBattle Subscribe.");
}

void ChallengeRecords::UnsubscribeOnStartChallengeBattle() {
  if (!_challengeRequestStartBattleSubscribed) return;
  Log::Info("UnsubscribeOnStartChallengeBattle unsubscripted.");
  _challengeRequestStartBattleSubscribed = false;
}

// Closes the shared gate, so battle starts are no longer heard either.
void ChallengeRecords::UnsubscribeOnAnswerChallengeRequest() { UnsubscribeOnStartChallengeBattle(); }

// Logs before the gate decides, so dropped notifications still show up in the debug log.
bool ChallengeRecords::Heard(const char* handler, bool gateOpen, const BackendResult& result, const Json& value) {
  Log::Debug(std::string(handler) + " heard " + (result.ok() ? value.dump() : "an error: " + result.message) +
             (gateOpen ? "" : ", not listening: ignored"));
  return gateOpen;
}

// Leaves the gate open and the listener attached; whoever set listenerFailed decides what follows.
void ChallengeRecords::HandOnError(const char* entry, const BackendResult& result) {
  Log::Warning(result.message);
  if (handlers_.listenerFailed) handlers_.listenerFailed(entry, result);
}

void ChallengeRecords::ChallengeRequestIdChanged(const BackendResult& result, const Json& value) {
  // The gate comes before the error test, so an error heard while closed is not handed on.
  if (!Heard("ChallengeRequestIdChanged", _challengeRequestSubscribed, result, value)) return;
  if (!result.ok()) return HandOnError(kChallenge, result);
  const std::optional<std::string> challenger = TextOf(value, "ChallengeRequestIdChanged");
  if (!challenger || challenger->empty() || *challenger == "0") {
    Log::Info("ChallengeRequestIdChanged error userId is null or Empty or equal zero");
    return;
  }
  Log::Info("ChallengeRequestIdChanged succeed userId is" + *challenger + " Start load user info");
  if (handlers_.challengeRequested) handlers_.challengeRequested(*challenger);
}

void ChallengeRecords::ChallengeAnswerChange(const BackendResult& result, const Json& value) {
  if (!Heard("ChallengeAnswerChange", _challengeRequestStartBattleSubscribed, result, value)) return;
  if (!result.ok()) return HandOnError(kChallengeAccept, result);
  const std::optional<std::string> answer = TextOf(value, "ChallengeAnswerChange");
  // An empty optional is unequal to both texts, so an absent value leaves here too and the
  // dereferences below have something to read.
  if (answer != "1" && answer != "0") return;  // absent, "", "-1" (cleared) or no answer the game gives
  Log::Info(*answer == "1" ? "ChallengeAnswerChange accepted." : "ChallengeAnswerChange decline.");
  if (handlers_.answered) handlers_.answered(*answer == "1");
}

void ChallengeRecords::ChallengeRequestStartBattle(const BackendResult& result, const Json& value) {
  if (!Heard("ChallengeRequestStartBattle", _challengeRequestStartBattleSubscribed, result, value)) return;
  if (!result.ok()) return HandOnError(kChallengeStartBattle, result);
  const std::optional<std::string> room = TextOf(value, "ChallengeRequestStartBattle");
  // Unlike in the challenge entry, "0" is not filtered here and would be handed on as a room name.
  if (!room || room->empty()) return;
  if (handlers_.battleStarted) handlers_.battleStarted(*room);
}
