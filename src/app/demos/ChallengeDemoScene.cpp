/*
 * Plays one side of a challenge between two processes, the side being chosen by a role set before
 * the scene starts. Both sides sign up a fresh user; the waiting side then publishes its id
 * through a file, which the asking side polls in Update. From there callbacks carry the exchange
 * on: challenge, answer, battle start. done_ and failed_ are the two final states, and waitingFor_
 * names the current step for the timeout message, so it has to be updated as the steps advance.
 */
#include "app/demos/ChallengeDemoScene.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "foundation/Dispatcher.h"
#include "foundation/RandomText.h"
#include "online/backend/OnlineServer.h"
#include "online/challenges/ChallengeRecords.h"
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"

using namespace engine;

namespace {

struct DemoRole {
  ChallengeDemoRole role = ChallengeDemoRole::None;
  std::string uidFile;
};
// The setter fills this static and Start reads it, so the role must be set before the scene runs.
DemoRole& Role() {
  static DemoRole role;
  return role;
}

constexpr double kTimeoutSeconds = 30;

// The friend's id as the other run wrote it; empty until the file is complete.
std::string ReadUid(const std::string& path) {
  // The id counts as complete only with its line break: "abc" plus a newline gives "abc", while
  // "abc" alone hits the end of the file and gives an empty string. A missing file gives an empty
  // string too.
  std::ifstream in(path);
  std::string uid;
  std::getline(in, uid);
  return in.eof() || uid.empty() ? std::string() : uid;
}

class ChallengeDemo : public Component {
 public:
  void Start() override {
    if (Role().role == ChallengeDemoRole::None)
      return Fail("give --challenge-demo-wait FILE or --challenge-demo-ask FILE");
    if (OnlineServer::BackendUrl().empty()) return Fail("no backend to play through");
    started_ = std::chrono::steady_clock::now();
    BackendConfig config;
    config.baseUrl = OnlineServer::BackendUrl();
    // Backend completions are handed to the Dispatcher queue, which is why the scene creates a
    // Dispatcher object beside this one.
    config.post = [](std::function<void()> action) { Dispatcher::Post(std::move(action)); };
    client_ = std::make_unique<BackendClient>(std::move(config));
    records_ = std::make_unique<ChallengeRecords>(*client_);
    ChallengeRecords::Handlers handlers;
    handlers.challengeRequested = [this](const std::string& uid) { Challenged(uid); };
    handlers.answered = [this](bool accepted) { Answered(accepted); };
    handlers.battleStarted = [this](const std::string& room) { BattleStarted(room); };
    handlers.listenerFailed = [this](const std::string& entry, const BackendResult& r) {
      Fail("the listener of " + entry + " failed: " + r.message);
    };
    records_->SetHandlers(std::move(handlers));
    Ref<ChallengeDemo> self(this);
    // A random name and password give each run a user of its own, so the two sides don't share an
    // account.
    client_->SignUp("challenger-" + RandomHex(8) + "@demo.tabbymunch.invalid", RandomHex(16),
                    [self](BackendResult r, BackendUser user) {
                      ChallengeDemo* demo = self.Get();
                      if (!demo) return;
                      if (!r.ok()) return demo->Fail("could not sign in: " + r.message);
                      demo->uid_ = user.uid;
                      Log::Info("Challenge demo: signed in as " + demo->uid_);
                      if (Role().role == ChallengeDemoRole::Wait) demo->Listen();
                      else demo->waitingFor_ = "waiting for '" + Role().uidFile + "' to name the friend";
                    });
  }

  void Update() override {
    // Also keeps the clock check from running when Start failed before setting started_.
    if (done_ || failed_) return;
    if (std::chrono::steady_clock::now() - started_ > std::chrono::duration<double>(kTimeoutSeconds))
      return Fail("timed out " + waitingFor_);
    // Past this test lies the asking side alone, signed in and still without a friend's id; it
    // reads the file once a frame.
    if (!friendUid_.empty() || Role().role != ChallengeDemoRole::Ask || uid_.empty()) {
      // The answers come over the network: no need to spin through frames meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return;
    }
    friendUid_ = ReadUid(Role().uidFile);
    if (friendUid_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    else Challenge();
  }

  void OnApplicationQuit() override {
    if (!done_ && !failed_) Fail("the run ended " + waitingFor_);
  }

  void OnDestroy() override {
    // records_ was built on *client_, so it goes first.
    records_.reset();
    client_.reset();  // pending completions arrive as Cancelled and find no records
  }

 private:
  // The challenged side: listens, then tells the other run who to challenge.
  void Listen() {
    waitingFor_ = "waiting for a challenge";
    Ref<ChallengeDemo> self(this);
    messages_ = client_->ListenMessages([self](const BackendMessage& m) {
      if (ChallengeDemo* demo = self.Get()) demo->Messaged(m);
    });
    // Order matters: old requests are cleared, the listener is attached, and then the id is
    // published. Publishing earlier would let a challenge arrive that the clearing wipes.
    records_->ClearChallengeRequest([this] {
      records_->SubscribeOnChallengeRequest();
      // Written under a temporary name and then renamed, so the reader doesn't meet a half-written
      // id. The inner block closes the stream, and so flushes it, before the rename.
      const std::string temp = Role().uidFile + ".part";
      { std::ofstream(temp) << uid_ << "\n"; }
      std::error_code ec;
      std::filesystem::rename(temp, Role().uidFile, ec);
      if (ec) return Fail("could not write '" + Role().uidFile + "': " + ec.message());
      Log::Info("Challenge demo: waiting for a challenge as " + uid_);
    });
  }

  void Challenged(const std::string& challenger) {
    Log::Info("Challenge demo: challenged by " + challenger);
    challenger_ = challenger;
    // Further challenges are no longer listened for, so challenger_ stays the one being answered.
    records_->UnsubscribeOnChallengeRequest();
    records_->ClearChallengeRequest(nullptr);
    waitingFor_ = "waiting for the battle start";
    // The battle start is cleared before the answer goes, so the challenger's start cannot be wiped.
    records_->ClearChallengeStartRequest([this] {
      records_->SubscribeOnStartChallengeBattle();
      records_->SendResultOfRequest(challenger_, true, [this](BackendResult r) {
        if (!r.ok()) return Fail("the answer was not written: " + r.message);
        Log::Info("Challenge demo: accepted the challenge of " + challenger_);
      });
    });
  }

  void BattleStarted(const std::string& room) {
    // The room is expected to bear the challenger's user id; any other start is logged and the
    // wait goes on.
    if (room != challenger_) return Log::Info("Challenge demo: a battle start from someone else: " + room);
    Log::Info("Challenge demo: the battle starts in room " + room);
    battleStarted_ = true;
    FinishWaitingSide();
  }

  void Messaged(const BackendMessage& m) {
    Log::Info("Challenge demo: a message from " + m.from + ": " + m.data.dump());
    if (m.data == ChallengeRecords::PushMessageData()) messaged_ = true;
    FinishWaitingSide();
  }

  // The battle start and the push message may come in either order. If the message comes first,
  // neither branch runs and the wait for the start continues.
  void FinishWaitingSide() {
    if (battleStarted_ && messaged_) Finish();
    else if (battleStarted_) waitingFor_ = "waiting for the challenge's push message";
  }

  // The challenger, once the friend's id has come.
  void Challenge() {
    Log::Info("Challenge demo: challenging " + friendUid_);
    waitingFor_ = "waiting for the answer";
    // The own answer entry is reset before the challenge goes, so a quick answer cannot be wiped.
    records_->ClearChallengeAnswerRequest([this] {
      records_->SubscribeOnAnswerChallengeRequest();
      records_->SendChallengeRequest(friendUid_, [this](BackendResult r) {
        if (!r.ok()) return Fail("the challenge was not written: " + r.message);
        // The push message goes out after the challenge was written; the waiting side needs both
        // it and the battle start to finish.
        records_->SendMessageToUser(friendUid_);
      });
    });
  }

  void Answered(bool accepted) {
    if (!accepted) return Fail(friendUid_ + " declined");
    Log::Info("Challenge demo: " + friendUid_ + " accepted");
    records_->UnsubscribeOnAnswerChallengeRequest();
    waitingFor_ = "writing the battle start";
    records_->SendRoomName(friendUid_, [this](BackendResult r) {
      if (!r.ok()) return Fail("the battle start was not written: " + r.message);
      Log::Info("Challenge demo: opened the battle in room " + uid_);
      Finish();
    });
  }

  void Finish() {
    done_ = true;
    Log::Info("Challenge demo: done");
    Application::Quit();
  }

  // The first failure is the one reported; later ones, and those after a finish, are dropped.
  void Fail(const std::string& why) {
    if (failed_ || done_) return;
    failed_ = true;
    Application::Fail("challenge demo: " + why);
  }

  std::unique_ptr<BackendClient> client_;
  std::unique_ptr<ChallengeRecords> records_;
  std::optional<BackendClient::ListenerId> messages_;
  std::chrono::steady_clock::time_point started_{};
  std::string uid_, friendUid_, challenger_;
  std::string waitingFor_ = "signing in";
  bool battleStarted_ = false, messaged_ = false, done_ = false, failed_ = false;
};

}  // namespace

void SetChallengeDemoRole(ChallengeDemoRole role, const std::string& uidFile) { Role() = {role, uidFile}; }

void RegisterChallengeDemoScene() {
  SceneRegistry::Register("challenge-demo", [] {
    GameObject* queue = GameObject::Create("Dispatcher");
    DontDestroyOnLoad(*queue);
    queue->AddComponent<Dispatcher>();
    GameObject::Create("ChallengeDemo")->AddComponent<ChallengeDemo>();
    return true;
  });
}
