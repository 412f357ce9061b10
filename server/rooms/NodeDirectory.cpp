/*
 * Keeps this node listed with the backend and holds the latest list of nodes the backend sent
 * back. One thread runs Loop, which copies the published rooms into a JSON report, posts it
 * through Report and has ReadAnswer check the reply. Publish and Nodes exchange whole snapshots
 * with that thread under one mutex, which is released during network work, so callers do not wait
 * for the backend. The thread starts in the constructor and is joined in the destructor.
 */
#include "server/rooms/NodeDirectory.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace roomserver {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using Json = nlohmann::json;

namespace {
constexpr const char* kTag = "[NodeDirectory] ";
constexpr auto kTimeout = std::chrono::seconds(3);

// Each room becomes an array of four in the order ReadAnswer expects, such as {"main": [["den", 4,
// 2, true]]} for a room of at most 4 players with 2 inside. Change both together.
Json LobbiesJson(const LobbyRooms& lobbies) {
  Json out = Json::object();
  for (const auto& [lobby, list] : lobbies) {
    Json rooms = Json::array();
    for (const rooms::RoomInfo& r : list) rooms.push_back({r.name, r.maxPlayers, r.playerCount, r.open});
    out[lobby] = rooms;
  }
  return out;
}
}  // namespace

NodeDirectory::NodeDirectory(DirectorySettings settings) : settings_(std::move(settings)) {
  thread_ = std::thread([this] { Loop(); });
}

NodeDirectory::~NodeDirectory() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that Loop cannot test the flag, miss the notification and then sleep
    // a full interval. The join below still waits for a report under way.
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Only the newest snapshot counts: one published before the last was reported replaces it. The
// thread is not woken, so the change goes out with its next turn.
void NodeDirectory::Publish(LobbyRooms lobbies) {
  std::lock_guard lock(mutex_);
  published_ = std::move(lobbies);
}

std::vector<DirectoryNode> NodeDirectory::Nodes() const {
  std::lock_guard lock(mutex_);
  return nodes_;
}

// All or nothing: one malformed node or room rejects the whole answer, so a half-read list never
// replaces the one in use.
std::optional<std::vector<DirectoryNode>> NodeDirectory::ReadAnswer(const std::string& body) {
  Json j = Json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("nodes") || !j["nodes"].is_array()) return std::nullopt;
  std::vector<DirectoryNode> out;
  for (const Json& n : j["nodes"]) {
    // A missing key yields null here, which fails the type test just as a wrong type does.
    if (!n.is_object() || !n.value("address", Json()).is_string() || !n.value("port", Json()).is_number_integer())
      return std::nullopt;
    int64_t port = n["port"].get<int64_t>();
    if (port < 1 || port > 65535) return std::nullopt;
    DirectoryNode node{{n["address"].get<std::string>(), uint16_t(port)}, {}};
    // A node without "lobbies" counts as having none. A lobby with an empty list gets no entry
    // either, since entries appear only when a room is added.
    const Json lobbies = n.value("lobbies", Json::object());
    if (!lobbies.is_object()) return std::nullopt;
    for (const auto& [lobby, list] : lobbies.items()) {
      if (!list.is_array()) return std::nullopt;
      for (const Json& r : list) {
        if (!r.is_array() || r.size() != 4 || !r[0].is_string() || !r[1].is_number_integer() ||
            !r[2].is_number_integer() || !r[3].is_boolean())
          return std::nullopt;
        node.lobbies[lobby].push_back({r[0].get<std::string>(), r[1].get<int>(), r[2].get<int>(), r[3].get<bool>()});
      }
    }
    out.push_back(std::move(node));
  }
  return out;
}

void NodeDirectory::Loop() {
  // Linux allows 15 characters plus the terminator, and this name uses all 15.
  pthread_setname_np(pthread_self(), "rooms-directory");
  bool failing = false;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    Json body = {{"address", settings_.self.address}, {"port", settings_.self.port},
                 {"lobbies", LobbiesJson(published_)}};
    // The body is already a copy, so the slow exchange can run unlocked while Publish and Nodes
    // carry on.
    lock.unlock();
    std::string error;
    std::optional<std::vector<DirectoryNode>> nodes;
    if (auto answer = Report(body.dump(), error)) {
      nodes = ReadAnswer(*answer);
      if (!nodes) error = "the backend's answer is not a node list";
    }
    lock.lock();
    if (nodes) {
      nodes_ = std::move(*nodes);
      // Goes up with each accepted answer, after the new list is in place and still under the
      // lock.
      ++version_;
      if (failing) engine::Log::Info(std::string(kTag) + "reporting to the backend again");
      failing = false;
    } else if (!failing) {
      // Once per outage: the last directory stays in use meanwhile.
      engine::Log::Warning(std::string(kTag) + "cannot report to the backend: " + error);
      failing = true;
    }
    // Counts from the end of a report, so reports never overlap. Setting stop_ ends the wait
    // early.
    wake_.wait_for(lock, settings_.interval, [this] { return stop_; });
  }
}

std::optional<std::string> NodeDirectory::Report(const std::string& body, std::string& error) {
  try {
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    beast::tcp_stream stream(io);
    stream.expires_after(kTimeout);
    stream.connect(resolver.resolve(settings_.backendHost, settings_.backendPort));
    http::request<http::string_body> request{http::verb::post, "/v1/rooms/nodes", 11};
    request.set(http::field::host, settings_.backendHost);
    request.set(http::field::content_type, "application/json");
    request.set(http::field::authorization, "Bearer " + settings_.secret);
    request.body() = body;
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(4 * 1024 * 1024);
    http::read(stream, buffer, parser);
    beast::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    if (parser.get().result() != http::status::ok) {
      error = "the backend answered " + std::to_string(parser.get().result_int());
      return std::nullopt;
    }
    return parser.get().body();
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace roomserver
