// The room service: what one remote call costs to encode and decode, how many bytes
// it takes, and how long the server takes to relay it between two players on loopback.
// Many rooms at once: tools/roomload.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "multiplayer/SerializeUtils.h"
#include "platform/core/Log.h"
#include "platform/rooms/MethodTable.h"
#include "platform/rooms/RoomClient.h"
#include "platform/rooms/WireCodec.h"
#include "server/rooms/RoomServer.h"

namespace {

rooms::Array ProgressCall() {
  return {int32_t(1), "OnOpponetCatchProgress", int8_t(rooms::CallTarget::Others),
          rooms::Array{0.5f}};
}

void EncodeCall(benchmark::State& state, const rooms::Array& call) {
  rooms::Bytes frame;
  for (auto _ : state) {
    frame.clear();
    rooms::EncodeFrame(uint8_t(rooms::Op::RemoteCall), call, frame);
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["frame_bytes"] = double(frame.size());
  state.counters["payload_bytes"] = 4;  // the one float
}

void BM_EncodeRemoteCall(benchmark::State& state) { EncodeCall(state, ProgressCall()); }
BENCHMARK(BM_EncodeRemoteCall);

// The same call with the method as the code the connection agreed on.
void BM_EncodeCodedRemoteCall(benchmark::State& state) {
  EncodeCall(state, {rooms::CompactInteger(1), int8_t(0), int8_t(rooms::CallTarget::Others), rooms::Array{0.5f}});
}
BENCHMARK(BM_EncodeCodedRemoteCall);

void BM_DecodeRemoteCall(benchmark::State& state) {
  rooms::Bytes frame;
  rooms::EncodeFrame(uint8_t(rooms::Op::RemoteCall), ProgressCall(), frame);
  for (auto _ : state) benchmark::DoNotOptimize(rooms::DecodeFrame(frame.data(), frame.size()));
}
BENCHMARK(BM_DecodeRemoteCall);

void BM_RoundResultRoundTrip(benchmark::State& state) {
  RoundResult r{1, 2, 95, 30};
  for (auto _ : state) {
    rooms::Bytes b = SerializeUtils::SerializeRoundResult(r);
    benchmark::DoNotOptimize(SerializeUtils::DeserializeRoundResult(b.data(), b.size()));
  }
}
BENCHMARK(BM_RoundResultRoundTrip);

class AnyToken : public roomserver::TokenVerifier {
 public:
  roomserver::TokenCheck Verify(const std::string& token) override {
    return {roomserver::TokenCheck::Outcome::Valid, token, {}};
  }
};

class Counter : public rooms::RoomListener {
 public:
  int calls = 0;
  void OnRemoteCall(const rooms::RemoteCall&) override { ++calls; }
};

template <typename F>
bool Spin(rooms::RoomClient& a, rooms::RoomClient& b, F done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    a.Service();
    b.Service();
  }
  return true;
}

// One call from one player to the other through the server, waited for before the
// next: the time a call spends on loopback, in the server and in both clients.
// Argument 1: the method travels as a code of the connection's table.
void BM_RelayOneCall(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  roomserver::RoomServerSettings settings;
  settings.messagesPerSecond = settings.messageBurst = 1e9;  // calls back to back, not a game's pace
  settings.bytesPerSecond = settings.byteBurst = 1e12;
  roomserver::RoomServer server(settings, std::make_shared<AnyToken>());
  std::string error;
  if (!server.Open(&error)) return state.SkipWithError(error.c_str());
  server.StartInBackground();
  rooms::RoomClient a, b;
  if (state.range(0)) {
    a.SetMethodNames({"OnOpponetCatchProgress"});
    b.SetMethodNames({"OnOpponetCatchProgress"});
  }
  Counter seen;
  b.AddListener(&seen);
  a.Connect({"127.0.0.1", server.port(), "1", "a"});
  b.Connect({"127.0.0.1", server.port(), "1", "b"});
  if (!Spin(a, b, [&] { return a.IsConnected() && b.IsConnected(); }))
    return state.SkipWithError("no connection");
  a.JoinOrCreateRoom("bench", {});
  if (!Spin(a, b, [&] { return a.InRoom(); })) return state.SkipWithError("no room");
  b.JoinOrCreateRoom("bench", {});
  if (!Spin(a, b, [&] { return b.InRoom() && a.room()->ActiveCount() == 2; }))
    return state.SkipWithError("no second player");
  uint64_t bytesBefore = a.bytesSent() + b.bytesSent();
  int64_t sent = 0;
  for (auto _ : state) {
    int want = seen.calls + 1;
    a.SendRemoteCall(1, "OnOpponetCatchProgress", rooms::CallTarget::Others, {0.5f});
    ++sent;
    if (!Spin(a, b, [&] { return seen.calls >= want; })) return state.SkipWithError("call lost");
  }
  state.counters["wire_bytes_per_call"] =
      double(a.bytesSent() + b.bytesSent() - bytesBefore) / double(std::max<int64_t>(sent, 1));
  server.Stop();
}
BENCHMARK(BM_RelayOneCall)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
