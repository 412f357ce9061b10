/*
 * Runs one of two processes that meet in a room and check that what each sends reaches the other
 * unchanged. Callbacks carry it through sign-up, token, connection, lobby and room; then Update
 * takes over, sending once the other player is there and finishing once that player's properties
 * and four calls have arrived. Both runs hold the same sample data, so the receiver can compare
 * without being told the values. waitingFor_ names the current step for failure messages, and
 * done_ or failed_ ends the work.
 */
#include "app/demos/RoomDemoScene.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/Dispatcher.h"
#include "foundation/RandomText.h"
#include "multiplayer/RoomConnector.h"
#include "multiplayer/SerializeUtils.h"
#include "online/backend/OnlineServer.h"
#include "platform/Engine.h"
#include "platform/backend/BackendClient.h"
#include "platform/data/SceneManager.h"
#include "platform/rooms/RoomService.h"

using namespace engine;

namespace {

// Holds the room name from SetRoomDemoRoom; both processes must be given the same one to meet.
std::string& DemoRoom() {
  static std::string room;
  return room;
}

constexpr double kTimeoutSeconds = 30;
constexpr const char* kLobby = "battleLobby";

// What each side sends; the other side checks it came unchanged.
struct Sent {
  // These fractions are exact in binary floating point, so the receiver can compare them with ==
  // after the trip.
  std::vector<AttackChoice> attacks{{{1.5f, -2.0f}, 250}, {{0.0f, 3.25f}, 900}};
  std::vector<DefenseChoice> defences{{{{1.5f, -2.0f}, 250}, 0.75f, 0.5f}};
  // The actor number is the one part that differs between the runs: the sender passes its own to
  // Mine and the other player's to Theirs.
  RoundResult Mine(int32_t actor) const { return {actor, 1, 95, 30}; }
  RoundResult Theirs(int32_t actor) const { return {actor, 1, 80, 20}; }
};

class RoomDemo : public Component, public rooms::RoomListener {
 public:
  void Start() override {
    // These checks come before any network work, and failed_ then keeps Update from using the
    // unset started_.
    if (DemoRoom().empty()) return Fail("give --room-demo ROOM");
    if (OnlineServer::BackendUrl().empty()) return Fail("no backend to sign in with");
    if (!rooms::RoomService::Endpoint().Known()) return Fail("no room service to play through");
    started_ = std::chrono::steady_clock::now();
    BackendConfig config;
    config.baseUrl = OnlineServer::BackendUrl();
    config.post = [](std::function<void()> action) { Dispatcher::Post(std::move(action)); };
    backend_ = std::make_unique<BackendClient>(std::move(config));
    Ref<RoomDemo> self(this);
    backend_->SignUp("player-" + RandomHex(8) + "@demo.tabbymunch.invalid", RandomHex(16),
                     [self](BackendResult r, BackendUser user) {
                       RoomDemo* demo = self.Get();
                       if (!demo) return;
                       if (!r.ok()) return demo->Fail("could not sign in: " + r.message);
                       demo->uid_ = user.uid;
                       Log::Info("Room demo: signed in as " + demo->uid_);
                       // The room service wants a token as proof of the user, so one is fetched
                       // before connecting.
                       demo->backend_->GetIdToken([self](BackendResult r, std::string token) {
                         RoomDemo* demo = self.Get();
                         if (!demo) return;
                         if (!r.ok()) return demo->Fail("no token: " + r.message);
                         demo->Connect(std::move(token));
                       });
                     });
  }

  void Update() override {
    if (done_ || failed_) return;
    if (std::chrono::steady_clock::now() - started_ > std::chrono::duration<double>(kTimeoutSeconds))
      return Fail("timed out " + waitingFor_);
    // Sending waits for an active other player, since the calls are addressed to others and would
    // find no receiver in an empty room; sent_ makes it happen once.
    if (Client().InRoom() && !sent_ && Other(true)) SendOurs();
    // Both are needed: finishing before our own calls went out would leave the other run waiting.
    if (sent_ && OthersArrived()) Finish();
    // Everything comes over the network: no need to spin through frames meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  void OnApplicationQuit() override {
    if (!done_ && !failed_) Fail("the run ended " + waitingFor_);
  }

  void OnDestroy() override {
    // The room client and the connector were given this object's address, so they must let go of
    // it before it is destroyed. listening_ tells whether Connect got as far as adding the
    // listener.
    if (listening_) rooms::RoomService::Current().client().RemoveListener(this);
    if (RoomConnector* c = connector_.Get()) {
      c->Connected.Remove(this, &RoomDemo::WhenConnected);
      c->JoinedLobby.Remove(this, &RoomDemo::WhenInLobby);
      c->JoinedRoom.Remove(this, &RoomDemo::WhenInRoom);
      c->ConnectFailed.Remove(this, &RoomDemo::WhenConnectFailed);
      c->JoinRoomFailed.Remove(this, &RoomDemo::WhenJoinFailed);
    }
    rooms::RoomService::SetTokenSource(nullptr);
    backend_.reset();  // pending completions arrive as Cancelled and find no demo
  }

  // What the other player sends reaches us as the room client's notifications.
  void OnRemoteCall(const rooms::RemoteCall& call) override { calls_.push_back(call); }

 private:
  void Connect(std::string token) {
    // The room service checks this token with the backend and binds us to our user id.
    rooms::RoomService::SetTokenSource([token = std::move(token)] { return token; });
    RoomConnector* c = GameObject::Create("RoomConnector")->AddComponent<RoomConnector>();
    connector_ = c;
    rooms::RoomService::Current().client().AddListener(this);
    listening_ = true;
    // The handlers are added before Connect is called, so an early event isn't missed. The
    // successful ones form a chain: connected leads to the lobby, and the lobby to the room.
    c->Connected.Add(this, &RoomDemo::WhenConnected);
    c->JoinedLobby.Add(this, &RoomDemo::WhenInLobby);
    c->JoinedRoom.Add(this, &RoomDemo::WhenInRoom);
    c->ConnectFailed.Add(this, &RoomDemo::WhenConnectFailed);
    c->JoinRoomFailed.Add(this, &RoomDemo::WhenJoinFailed);
    waitingFor_ = "connecting";
    c->Connect();
  }

  static rooms::RoomClient& Client() { return rooms::RoomService::Current().client(); }

  void WhenConnected() {
    Log::Info("Room demo: connected");
    waitingFor_ = "joining the lobby";
    connector_.Get()->JoinLobby(kLobby);
  }
  void WhenInLobby() {
    Log::Info(std::string("Room demo: in the lobby ") + kLobby);
    waitingFor_ = "joining the room";
    // Whichever run comes first creates the room, and the second joins it.
    connector_.Get()->JoinOrCreateRoom(DemoRoom());
  }
  void WhenInRoom() {
    rooms::RoomClient& client = Client();
    Log::Info(Format("Room demo: in the room {0} as actor {1}", DemoRoom(), client.localActor()));
    waitingFor_ = "waiting for the other player";
    rooms::Table props;
    props.Set("id", uid_);
    props.Set("name", "Player " + std::to_string(client.localActor()));
    // OthersArrived takes "hearts" as the sign that the properties have come, so it must be sent
    // together with "id".
    props.Set("hearts", int32_t(2));
    if (!client.SetLocalPlayerProperties(props)) Fail("our properties were refused");
  }
  void WhenConnectFailed() { Fail("the connection failed " + waitingFor_); }
  void WhenJoinFailed() { Fail("could not join the room " + DemoRoom()); }

  // The other player of the two; it may have left already once its calls were sent.
  const rooms::RoomPlayer* Other(bool active) const {
    const rooms::RoomClient& client = Client();
    if (!client.room()) return nullptr;
    // With two players numbered 1 and 2, taking our number from 3 gives the other: 3 - 1 = 2 and 3
    // - 2 = 1. The demo therefore needs a room with just these two actor numbers.
    const rooms::RoomPlayer* p = client.room()->Player(3 - client.localActor());
    return p && (!active || !p->inactive) ? p : nullptr;
  }

  void SendOurs() {
    rooms::RoomClient& client = Client();
    const int32_t me = client.localActor();
    const rooms::CallTarget others = rooms::CallTarget::Others;
    Sent s;
    // The && chain stops at the first refused call, and its order is the order the receiver
    // checks.
    bool ok = client.SendRemoteCall(1, "OnOpponetCatchProgress", others, {0.5f}) &&
              client.SendRemoteCall(1, "AttackChoiceSent", others,
                                    {rooms::PlayerRef{me}, SerializeUtils::ToValue(s.attacks)}) &&
              client.SendRemoteCall(1, "DefenseChoiceSent", others,
                                    {rooms::PlayerRef{me}, SerializeUtils::ToValue(s.defences)}) &&
              client.SendRemoteCall(1, "ShowRoundResult", others,
                                    {SerializeUtils::ToValue(s.Mine(me)),
                                     SerializeUtils::ToValue(s.Theirs(3 - me))});
    if (!ok) return Fail("our calls were refused");
    sent_ = true;
    Log::Info("Room demo: sent a progress call, attack and defence choices and a round result");
    waitingFor_ = "waiting for the other player's properties and calls";
  }

  // The other side's properties and its four calls, in order and unchanged.
  bool OthersArrived() {
    // Inactive players count here: the other run may have finished and left while its calls were
    // still to be checked.
    const rooms::RoomPlayer* other = Other(false);
    // Missing data is no failure yet: the next Update asks again until the timeout.
    if (!other || !other->properties.Find("hearts") || calls_.size() < 4) return false;
    const int32_t them = other->actor;
    const rooms::Value* id = other->properties.Find("id");
    const std::string* idText = id ? std::get_if<std::string>(&id->data) : nullptr;
    // Reports the failure and returns false, so Update doesn't go on to Finish.
    auto bad = [this](const std::string& why) {
      Fail(why);
      return false;
    };
    if (!idText) return bad("the other player has no id");
    Sent s;
    for (const rooms::RemoteCall& c : calls_)
      if (c.sender != them) return bad("a call not from the other player");
    // The receiver rebuilds what the sender had. If actor 1 sent, actor 2 expects Mine(1) = {1, 1,
    // 95, 30} and Theirs(2) = {2, 1, 80, 20}. Argument counts are tested before the arguments are
    // indexed.
    const bool same =
        calls_[0].method == "OnOpponetCatchProgress" && calls_[0].args == rooms::Array{0.5f} &&
        calls_[1].method == "AttackChoiceSent" && calls_[1].args.size() == 2 &&
        calls_[1].args[0] == rooms::Value(rooms::PlayerRef{them}) &&
        SerializeUtils::AttackChoicesFrom(calls_[1].args[1]) == s.attacks &&
        calls_[2].method == "DefenseChoiceSent" && calls_[2].args.size() == 2 &&
        SerializeUtils::DefenseChoicesFrom(calls_[2].args[1]) == s.defences &&
        calls_[3].method == "ShowRoundResult" && calls_[3].args.size() == 2 &&
        SerializeUtils::RoundResultFrom(calls_[3].args[0]) == s.Mine(them) &&
        SerializeUtils::RoundResultFrom(calls_[3].args[1]) == s.Theirs(Client().localActor());
    if (!same) return bad("the other player's calls came changed or out of order");
    Log::Info(Format("Room demo: the other player is {0} (actor {1})", *idText, them));
    Log::Info("Room demo: the other player's progress call, choices and round result came in order");
    return true;
  }

  void Finish() {
    done_ = true;
    Log::Info("Room demo: done");
    Application::Quit();
  }

  // The first failure wins, and none is reported after a finish.
  void Fail(const std::string& why) {
    if (failed_ || done_) return;
    failed_ = true;
    Application::Fail("room demo: " + why);
  }

  std::unique_ptr<BackendClient> backend_;
  Ref<RoomConnector> connector_;
  bool listening_ = false;
  // Calls stay here in arrival order, including those that come before our own were sent, until
  // OthersArrived checks them.
  std::vector<rooms::RemoteCall> calls_;
  std::chrono::steady_clock::time_point started_{};
  std::string uid_;
  std::string waitingFor_ = "signing in";
  bool sent_ = false, done_ = false, failed_ = false;
};

}  // namespace

void SetRoomDemoRoom(const std::string& room) { DemoRoom() = room; }

void RegisterRoomDemoScene() {
  // The Dispatcher is kept across scene loads because the backend's completions are posted to it.
  SceneRegistry::Register("room-demo", [] {
    GameObject* queue = GameObject::Create("Dispatcher");
    DontDestroyOnLoad(*queue);
    queue->AddComponent<Dispatcher>();
    GameObject::Create("RoomDemo")->AddComponent<RoomDemo>();
    return true;
  });
}
