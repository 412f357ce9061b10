#pragma once
// The three challenge entries of the players' nodes in the backend tree and the
// value listeners on one's own: "Challenge" (who challenges me), "ChallengeAccept"
// (my friend's answer to my challenge) and "ChallengeStartBattle" (the room my
// challenger opened). Each listener is attached the first time it is wanted and
// then kept for the run; subscribing and unsubscribing only open and close its
// gate, and a notification that finds its gate closed is dropped. The battle-start
// and answer listeners share one gate: a player awaits one thing at a time.
// Everything runs on the main thread (the client's completions arrive there).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/BackendClient.h"

class ChallengeRecords {
 public:
  using Done = std::function<void(engine::BackendResult)>;

  // What the listeners hand on, after the entries' own rules: "" and "0" are no
  // challenge, "-1" and "" are no answer, "" is no battle start.
  struct Handlers {
    std::function<void(const std::string& challengerUid)> challengeRequested;
    std::function<void(bool accepted)> answered;
    std::function<void(const std::string& roomName)> battleStarted;
    // A listener's notification carried a database error (while its gate was open).
    std::function<void(const std::string& entry, const engine::BackendResult& error)> listenerFailed;
  };

  static constexpr const char* kChallenge = "Challenge";
  static constexpr const char* kChallengeAccept = "ChallengeAccept";
  static constexpr const char* kChallengeStartBattle = "ChallengeStartBattle";

  // `client` must outlive the records.
  explicit ChallengeRecords(engine::BackendClient& client, Handlers handlers = {});
  ~ChallengeRecords();
  ChallengeRecords(const ChallengeRecords&) = delete;
  ChallengeRecords& operator=(const ChallengeRecords&) = delete;

  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

  // Writes. Each `done` (may be empty) runs once; without a signed-in user, or for
  // a text that is no user id, it runs at once with a failed result and nothing is written.
  // {friend}/"Challenge" = my uid.
  void SendChallengeRequest(const std::string& friendUid, Done done);
  // {challenger}/"ChallengeAccept" = "1" or "0".
  void SendResultOfRequest(const std::string& challengerUid, bool accept, Done done);
  // {friend}/"ChallengeStartBattle" = my uid, the room's name.
  void SendRoomName(const std::string& friendUid, Done done);
  // My own entries cleared: "Challenge" = "", "ChallengeAccept" = "-1",
  // "ChallengeStartBattle" = "". `onComplete` runs only when the write went through.
  void ClearChallengeRequest(std::function<void()> onComplete);
  void ClearChallengeAnswerRequest(std::function<void()> onComplete);
  void ClearChallengeStartRequest(std::function<void()> onComplete);
  // The push message that goes with a challenge; its outcome is only logged (and handed to `done`).
  void SendMessageToUser(const std::string& friendUid, Done done = {});

  // Gates. Listening for challenges closes the shared gate: a player who is
  // challenged stops awaiting an answer or a battle start.
  void SubscribeOnChallengeRequest();
  void UnsubscribeOnChallengeRequest();
  void SubscribeOnStartChallengeBattle();
  void UnsubscribeOnStartChallengeBattle();
  void SubscribeOnAnswerChallengeRequest();
  void UnsubscribeOnAnswerChallengeRequest();

  bool challengeRequestSubscribed() const { return _challengeRequestSubscribed; }
  bool challengeRequestStartBattleSubscribed() const { return _challengeRequestStartBattleSubscribed; }
  bool challengeListenerAttached() const { return _isSubscribeChallengeRequestSubscriptionExecute; }
  bool startBattleListenerAttached() const { return _isSubscribeOnStartChallengeBattleSubscriptionExecute; }
  bool answerListenerAttached() const { return _isSubscribeOnAnswerChallengeRequestSubscriptionExecute; }
  // The user whose node the listeners hear; empty until one is attached.
  const std::string& listeningAs() const { return listeningAs_; }

  static engine::Json PushMessageData();

 private:
  using Listener = void (ChallengeRecords::*)(const engine::BackendResult&, const engine::Json&);
  using ListenerId = engine::BackendClient::ListenerId;
  // {uid}/entry = value; logs `succeeded`, or `failed` with the error, then `done`.
  void WriteEntry(const std::string& uid, const char* entry, const std::string& value, std::string succeeded,
                  std::string failed, Done done);
  void Clear(const char* entry, const char* value, std::function<void()> onComplete);
  // Attaches `handler` to my own `entry` unless `attached`; false when nobody is signed in.
  bool Attach(const char* entry, bool& attached, std::optional<ListenerId>& slot, Listener handler);
  // Opens `gate`, attaching the listener the first time; false when it was open or nobody is signed in.
  bool OpenGate(bool& gate, const char* entry, bool& attached, std::optional<ListenerId>& slot, Listener handler,
                const char* subscriber);
  void ChallengeRequestIdChanged(const engine::BackendResult& result, const engine::Json& value);
  void ChallengeAnswerChange(const engine::BackendResult& result, const engine::Json& value);
  void ChallengeRequestStartBattle(const engine::BackendResult& result, const engine::Json& value);
  // Logs what a listener heard; false when its gate is closed and the notification is dropped.
  static bool Heard(const char* handler, bool gateOpen, const engine::BackendResult& result, const engine::Json& value);
  void HandOnError(const char* entry, const engine::BackendResult& result);
  std::string OwnUid() const;

  engine::BackendClient& client_;
  Handlers handlers_;
  std::shared_ptr<ChallengeRecords*> self_;  // what the client's callbacks hold, cleared on destruction
  std::string listeningAs_;
  std::optional<ListenerId> challengeListener_, startBattleListener_, answerListener_;

  bool _challengeRequestSubscribed = false;
  bool _challengeRequestStartBattleSubscribed = false;
  bool _isSubscribeChallengeRequestSubscriptionExecute = false;
  bool _isSubscribeOnStartChallengeBattleSubscriptionExecute = false;
  bool _isSubscribeOnAnswerChallengeRequestSubscriptionExecute = false;
};
