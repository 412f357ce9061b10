/*
 * Wraps one ENet host so that callers deal in numeric peer ids and plain byte frames. Listen and
 * Outgoing create the host. Service works the socket and Poll takes events already gathered, and
 * both pass them through Translate, which keeps the id map in step with links that open and close.
 * Outgoing frames are handed to ENet and marked in `queued`, which Service and Flush clear. An id
 * that is no longer in the map is ignored by the sending and closing calls.
 */
#include "platform/rooms/NetHost.h"

#include <enet/enet.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace rooms {
namespace {

constexpr size_t kServerReceiveBuffer = 4 << 20;  // the system may grant less

bool InitialiseEnet() {
  // Starts ENet once per process even when hosts are made on several threads. The result is
  // stored, so a failed start is not tried again.
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = enet_initialize() == 0; });
  return ok;
}

bool Resolve(const std::string& address, uint16_t port, ENetAddress& out) {
  out.port = port;
  if (address.empty() || address == "0.0.0.0") {
    out.host = ENET_HOST_ANY;
    return true;
  }
  // A numeric address is parsed directly. Only when that fails is the text looked up as a host
  // name, which can block the caller while the lookup runs.
  return enet_address_set_host_ip(&out, address.c_str()) == 0 ||
         enet_address_set_host(&out, address.c_str()) == 0;
}

}  // namespace

struct NetHost::Impl {
  ENetHost* host = nullptr;
  // The pointers are borrowed: ENet owns the peers and uses their slots again, so an entry must go
  // when its link ends.
  std::unordered_map<PeerId, ENetPeer*> peers;
  PeerId nextId = 1;
  uint64_t sent = 0;
  uint64_t received = 0;
  uint64_t datagrams = 0;
  bool queued = false;

  // Frees the peers with the host and tells the other sides nothing. A link that should end with a
  // cause has to be disconnected first.
  ~Impl() {
    if (host) enet_host_destroy(host);
  }
  ENetPeer* Find(PeerId id) const {
    auto it = peers.find(id);
    return it == peers.end() ? nullptr : it->second;
  }
  // Stores the id twice: in the map to get from id to peer, and in peer->data to get from an ENet
  // event back to the id. Zero is skipped when the counter wraps, because null data means a peer
  // without an id.
  PeerId Adopt(ENetPeer* peer) {
    PeerId id = nextId++;
    if (nextId == 0) nextId = 1;
    peer->data = reinterpret_cast<void*>(uintptr_t(id));
    peers[id] = peer;
    return id;
  }
  // Moves ENet's 32-bit counters into the 64-bit totals and sets them to zero so that they do not
  // wrap. The totals therefore lag until the next Service or Flush.
  void Count() {
    sent += host->totalSentData;
    received += host->totalReceivedData;
    datagrams += host->totalReceivedPackets;
    host->totalSentData = 0;
    host->totalReceivedData = 0;
    host->totalReceivedPackets = 0;
  }
};

NetHost::NetHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NetHost::~NetHost() = default;

std::unique_ptr<NetHost> NetHost::Listen(const std::string& address, uint16_t port,
                                         size_t maxPeers, size_t maxFrameBytes,
                                         std::string* error) {
  if (!InitialiseEnet()) {
    if (error) *error = "the network library could not start";
    return nullptr;
  }
  ENetAddress where{};
  if (!Resolve(address, port, where)) {
    if (error) *error = "cannot resolve " + address;
    return nullptr;
  }
  // ENet will not create a host with more peers than its protocol can number.
  maxPeers = std::clamp<size_t>(maxPeers, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  auto impl = std::make_unique<Impl>();
  impl->host = enet_host_create(&where, maxPeers, 1, 0, 0);
  if (!impl->host) {
    if (error) *error = "cannot listen on " + address + ":" + std::to_string(port);
    return nullptr;
  }
  // A frame a little too large still arrives, so its peer is dropped with a cause;
  // ENet itself refuses to gather anything larger.
  impl->host->maximumPacketSize = maxFrameBytes * 2;
  impl->host->maximumWaitingData = maxFrameBytes * 16;
  // Thousands of peers send into this one socket: room for a few milliseconds of
  // their datagrams, so that a slow round does not drop them (and make them resend).
  enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_RCVBUF, int(kServerReceiveBuffer));
  return std::unique_ptr<NetHost>(new NetHost(std::move(impl)));
}

std::unique_ptr<NetHost> NetHost::Outgoing(std::string* error) {
  if (!InitialiseEnet()) {
    if (error) *error = "the network library could not start";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // No bind address, one peer and one channel: this host carries a single link, so another Connect
  // fails while that slot is in use.
  impl->host = enet_host_create(nullptr, 1, 1, 0, 0);
  if (!impl->host) {
    if (error) *error = "cannot open a socket";
    return nullptr;
  }
  return std::unique_ptr<NetHost>(new NetHost(std::move(impl)));
}

std::optional<PeerId> NetHost::Connect(const std::string& address, uint16_t port,
                                       std::string* error) {
  ENetAddress where{};
  if (!Resolve(address, port, where)) {
    if (error) *error = "cannot resolve " + address;
    return std::nullopt;
  }
  // This only starts the handshake. The link is usable once a Connected event with the returned id
  // arrives.
  ENetPeer* peer = enet_host_connect(impl_->host, &where, 1, 0);
  if (!peer) {
    if (error) *error = "no free connection slot";
    return std::nullopt;
  }
  return impl_->Adopt(peer);
}

bool NetHost::Service(HostEvent& event, uint32_t timeoutMs) {
  ENetEvent e;
  int got = enet_host_service(impl_->host, &e, timeoutMs);
  impl_->Count();
  impl_->queued = false;
  return got > 0 && Translate(&e, event);
}

bool NetHost::Poll(HostEvent& event) {
  ENetEvent e;
  return enet_host_check_events(impl_->host, &e) > 0 && Translate(&e, event);
}

bool NetHost::Translate(void* raw, HostEvent& event) {
  ENetEvent& e = *static_cast<ENetEvent*>(raw);
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      // An outgoing peer got its id in Connect, so its data is already set; a peer that came to a
      // listening host gets one here.
      PeerId id = e.peer->data ? PeerId(uintptr_t(e.peer->data)) : impl_->Adopt(e.peer);
      event = HostEvent{HostEvent::Type::Connected, id, e.data, {}};
      return true;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      PeerId id = PeerId(uintptr_t(e.peer->data));
      impl_->peers.erase(id);
      // ENet will use this slot for another link, and leftover data would give the newcomer the
      // old id.
      e.peer->data = nullptr;
      event = HostEvent{HostEvent::Type::Disconnected, id, e.data, {}};
      return true;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      PeerId id = PeerId(uintptr_t(e.peer->data));
      event.type = HostEvent::Type::Received;
      event.peer = id;
      event.data = 0;
      // The payload is copied so that the packet can be released at once and the event does not
      // depend on ENet's memory.
      event.bytes.assign(e.packet->data, e.packet->data + e.packet->dataLength);
      enet_packet_destroy(e.packet);
      return true;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
  return false;
}

void NetHost::Send(PeerId peer, const Bytes& frame) {
  ENetPeer* p = impl_->Find(peer);
  if (!p) return;
  ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
  // ENet takes the packet over only when the send succeeds; after a failure it is still ours to
  // free.
  if (packet && enet_peer_send(p, 0, packet) != 0) enet_packet_destroy(packet);
  impl_->queued = true;
}

void NetHost::SendToMany(const std::vector<PeerId>& peers, const Bytes& frame) {
  if (peers.empty()) return;
  // One packet shared by every receiver; ENet frees it after the last one sent it.
  ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return;
  for (PeerId id : peers)
    if (ENetPeer* p = impl_->Find(id)) enet_peer_send(p, 0, packet);
  // Each accepted send raises the reference count, so zero means that no receiver took the packet
  // and ENet will not free it.
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
  impl_->queued = true;
}

void NetHost::Flush() {
  enet_host_flush(impl_->host);
  impl_->Count();
  impl_->queued = false;
}

bool NetHost::WaitForData(uint32_t timeoutMs) {
  // The condition is both input and output. A time-out also returns 0 but leaves the receive bit
  // clear, so both have to be tested.
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  return enet_socket_wait(impl_->host->socket, &condition, timeoutMs) == 0 &&
         (condition & ENET_SOCKET_WAIT_RECEIVE) != 0;
}

bool NetHost::HasQueued() const { return impl_->queued; }

void NetHost::Disconnect(PeerId peer, uint32_t cause) {
  if (ENetPeer* p = impl_->Find(peer)) enet_peer_disconnect_later(p, cause);
  impl_->queued = true;
}

void NetHost::DisconnectNow(PeerId peer, uint32_t cause) {
  ENetPeer* p = impl_->Find(peer);
  if (!p) return;
  // Tells the other side once, then forgets the peer without waiting for its answer.
  enet_peer_disconnect_now(p, cause);
  impl_->queued = true;
  // ENet raises no disconnect event after an immediate disconnect, so the cleanup that Translate
  // would do happens here.
  impl_->peers.erase(peer);
  p->data = nullptr;
}

void NetHost::SetTimeouts(PeerId peer, const PeerTimeouts& t) {
  ENetPeer* p = impl_->Find(peer);
  if (!p) return;
  uint32_t resends = std::clamp<uint32_t>(t.maxResends, 1, 20);
  uint32_t maximum = std::max<uint32_t>(t.disconnectMs, 1);
  // ENet takes the resend limit as a power of two because the wait doubles: 10 resends become 1 <<
  // 10 = 1024. The lower time bound is capped by the upper one, so a disconnectMs of 1000 gives
  // 1000 for both. A zero would select ENet's own default, hence the floor of 1 above.
  enet_peer_timeout(p, 1u << resends, std::min<uint32_t>(maximum, ENET_PEER_TIMEOUT_MINIMUM),
                    maximum);
}

bool NetHost::IsConnected(PeerId peer) const {
  ENetPeer* p = impl_->Find(peer);
  // A peer in the map may still be connecting or already be closing; neither counts as connected.
  return p && p->state == ENET_PEER_STATE_CONNECTED;
}

uint16_t NetHost::port() const { return impl_->host->address.port; }
int NetHost::descriptor() const { return int(impl_->host->socket); }
uint64_t NetHost::bytesSent() const { return impl_->sent; }
uint64_t NetHost::bytesReceived() const { return impl_->received; }
uint64_t NetHost::datagramsReceived() const { return impl_->datagrams; }

}  // namespace rooms
