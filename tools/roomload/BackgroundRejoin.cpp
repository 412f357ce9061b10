/*
 * Plays out one player's absence against a room server on this machine. Two clients meet in one
 * room, one publishes its properties, leaves as inactive and is paused for the given time while
 * the other stays in. A new client then enters under the same user name, and the exit code says
 * whether it got the same actor number and properties. Clients make progress only while serviced,
 * so each wait here is a service loop.
 */
#include "BackgroundRejoin.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "platform/rooms/RoomClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// Services the clients about every 5 ms until `done` holds. The deadline is checked between
// rounds, so a zero timeout services nothing and just returns what `done` says.
bool Pump(std::initializer_list<rooms::RoomClient*> clients, const std::function<bool()>& done,
          std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    for (rooms::RoomClient* c : clients) c->Service();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

bool Enter(rooms::RoomClient& c, uint16_t port, const char* user) {
  c.Connect({"127.0.0.1", port, "1", user});
  if (!Pump({&c}, [&] { return c.IsConnected(); }, std::chrono::seconds(5))) return false;
  c.JoinOrCreateRoom("background room", {});
  return Pump({&c}, [&] { return c.InRoom(); }, std::chrono::seconds(5));
}

}  // namespace

int BackgroundRejoin(uint16_t port, double seconds) {
  rooms::RoomClient stay, sleeper;
  // `stay` goes first and gets no servicing while `sleeper` enters, which can take up to 10 s: 5
  // to connect, 5 to join.
  if (!Enter(stay, port, "stay") || !Enter(sleeper, port, "sleeper")) {
    std::fprintf(stderr, "tbm_roomload: the two players could not meet\n");
    return 1;
  }
  rooms::Table props;
  props.Set("id", "sleeper");
  props.Set("hearts", int32_t(2));
  sleeper.SetLocalPlayerProperties(props);
  int32_t actor = sleeper.localActor();
  // Waits until `stay` sees the properties, which shows they went through the server before the
  // sleeper leaves.
  Pump({&stay, &sleeper}, [&] {
    const rooms::RoomPlayer* p = stay.room()->Player(actor);
    return p && p->properties == props;
  }, std::chrono::seconds(5));

  // To the background: the game leaves the room (staying inactive) and is serviced a few
  // times a second until its keep-alive ends; then nothing until it wakes.
  sleeper.LeaveRoom(true);
  sleeper.SetPaused(true);
  auto asleep = Clock::now();
  auto wake = asleep + std::chrono::duration<double>(seconds);
  while (Clock::now() < wake) {
    if (sleeper.state() != rooms::RoomClient::State::Disconnected) sleeper.Service();
    stay.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  sleeper.SetPaused(false);
  bool kept = sleeper.state() != rooms::RoomClient::State::Disconnected;

  // Awake: a fresh connection asks for the same room.
  rooms::RoomClient woken;
  if (!Enter(woken, port, "sleeper")) {
    std::fprintf(stderr, "tbm_roomload: the sleeper could not come back\n");
    return 1;
  }
  // The null check must come before the dereference. Coming back as actor 3 after being 2 gives
  // false, whatever the properties.
  bool same = woken.localActor() == actor && woken.room()->Player(actor) &&
              woken.room()->Player(actor)->properties == props;
  std::printf("after %.0f s in the background (link %s), the player came back as actor %d "
              "(was %d) with %s properties\n",
              std::chrono::duration<double>(Clock::now() - asleep).count(),
              kept ? "kept" : "closed after the keep-alive", woken.localActor(), actor,
              same ? "its" : "other");
  return same ? 0 : 1;
}
