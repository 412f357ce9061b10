#pragma once
// The room service's transport: reliable, ordered UDP through ENet, for the client
// (one outgoing peer) and the server (many). The only file that knows ENet.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rooms/Value.h"

namespace rooms {

using PeerId = uint32_t;

// When a silent link is given up. ENet doubles its resend wait each time; `maxResends`
// bounds the resends of one message before the link may drop, `disconnectMs` is the
// longest wait for an acknowledgement whatever the count.
struct PeerTimeouts {
  uint32_t disconnectMs = 10000;
  uint32_t quickResends = 3;
  uint32_t maxResends = 10;
};

struct HostEvent {
  enum class Type { Connected, Disconnected, Received };
  Type type = Type::Received;
  PeerId peer = 0;
  uint32_t data = 0;  // a disconnect's cause; 0 when the link timed out
  Bytes bytes;
};

class NetHost {
 public:
  // A server host on address:port (port 0 lets the system choose); null and `error`
  // when it cannot bind. Frames over twice `maxFrameBytes` are not reassembled.
  static std::unique_ptr<NetHost> Listen(const std::string& address, uint16_t port,
                                         size_t maxPeers, size_t maxFrameBytes,
                                         std::string* error);
  static std::unique_ptr<NetHost> Outgoing(std::string* error);
  ~NetHost();

  std::optional<PeerId> Connect(const std::string& address, uint16_t port, std::string* error);
  // The next event, waiting at most `timeoutMs`; false when none came.
  bool Service(HostEvent& event, uint32_t timeoutMs);
  // The next event among those already received, without touching the socket: a
  // busy server drains with this, as each Service call walks every peer.
  bool Poll(HostEvent& event);
  // Reliable and in order on the one channel.
  void Send(PeerId peer, const Bytes& frame);
  void SendToMany(const std::vector<PeerId>& peers, const Bytes& frame);
  void Flush();
  // Whether a datagram waits on the socket, waiting at most `timeoutMs`. Cheap, unlike
  // Service and Flush, which walk every peer: a busy server calls those only when this
  // says so, when its timers are due, or when it queued something.
  bool WaitForData(uint32_t timeoutMs);
  // Whether anything was queued or ended since the host last sent.
  bool HasQueued() const;
  // Ends the link once what is queued has gone, with `cause` as the disconnect's data.
  void Disconnect(PeerId peer, uint32_t cause);
  // Ends it at once, dropping what is queued.
  void DisconnectNow(PeerId peer, uint32_t cause);
  void SetTimeouts(PeerId peer, const PeerTimeouts& timeouts);
  bool IsConnected(PeerId peer) const;

  uint16_t port() const;
  // The socket's descriptor, for a caller that waits on many hosts at once and
  // services only those with datagrams waiting.
  int descriptor() const;
  uint64_t bytesSent() const;
  uint64_t bytesReceived() const;
  uint64_t datagramsReceived() const;

  struct Impl;

 private:
  explicit NetHost(std::unique_ptr<Impl> impl);
  bool Translate(void* enetEvent, HostEvent& event);
  std::unique_ptr<Impl> impl_;
};

}  // namespace rooms
