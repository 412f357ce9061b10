#pragma once
// What client and server say to each other: the operations, the failure codes a
// join reports, and the causes a connection ends with.
#include <cstdint>

namespace rooms {

// Operations, each one frame. Client to server:
enum class Op : uint8_t {
  Hello = 1,          // app version, backend token
  JoinLobby = 2,      // lobby name
  JoinRoom = 3,       // JoinMode, room name, max players, visible, custom room properties
  LeaveRoom = 4,      // stay inactive
  SetProperties = 5,  // player, properties (a null value removes a key)
  RemoteCall = 6,     // view id, method, target, arguments
  Instantiate = 7,    // template name, position [x,y,z], rotation [x,y,z,w], group, data
  SetRoomOpen = 8,    // open
  TakeCallBatches = 9,  // this client reads CallsDelivered (sent once the server offers them)
  CallBatch = 10,     // remote calls packed as in CallBatch.h, not an argument array
  // Server to client:
  Welcome = 64,         // user id, [node list], features (kFeature... bits)
  LobbyJoined = 65,     // lobby name
  RoomList = 66,        // [[name, max players, player count, open], ...]
  JoinedRoom = 67,      // name, own actor, master actor, created, open, max, players, objects
  JoinFailed = 68,      // JoinMode, code, message
  PlayerEntered = 69,   // player record, rejoined
  PlayerLeft = 70,      // actor, inactive
  PropertiesChanged = 71,  // actor, changed properties
  MasterChanged = 72,   // actor
  CallDelivered = 73,   // sender, view id, method, arguments
  Instantiated = 74,    // object record
  Destroyed = 75,       // view id
  LeftRoom = 76,
  Refused = 77,         // operation, message: an operation the server would not carry out
  RoomOpenChanged = 78, // open
  CallsDelivered = 79,  // remote calls packed as in CallBatch.h, each with its sender
  NodesChanged = 80,    // node list: the room servers that share the game now
};

// What a server offers beyond the first protocol, in its Welcome.
constexpr int32_t kFeatureCallBatches = 1;

enum class JoinMode : uint8_t { Join = 0, Create = 1, JoinOrCreate = 2 };
enum class CallTarget : uint8_t { All = 0, Others = 1 };

// Failure codes of a join or a create.
namespace errors {
constexpr int16_t NodeUnreachable = -1;  // the server that holds the room did not answer
constexpr int16_t InvalidOperation = -2;
constexpr int16_t JoinFoundActiveJoiner = 32746;
constexpr int16_t GameDoesNotExist = 32758;
constexpr int16_t GameClosed = 32764;
constexpr int16_t GameFull = 32765;
constexpr int16_t GameIdAlreadyExists = 32766;
}  // namespace errors

// Why a connection ended; travels as the disconnect's data.
enum class DisconnectCause : uint32_t {
  None = 0,
  DisconnectByClient = 1,
  DisconnectByServer = 2,
  ExceptionOnConnect = 3,      // the server could not be reached
  ClientTimeout = 4,           // this side heard nothing for the time-out
  ServerTimeout = 5,           // the server gave this client up
  VersionMismatch = 6,
  InvalidAuthentication = 7,
  AuthenticationUnavailable = 8,
  MalformedFrame = 9,
  TooLargeFrame = 10,
  TooManyMessages = 11,
  ServerFull = 12,
  BackgroundTimeout = 13,      // kept alive in the background no longer
};

const char* CauseName(DisconnectCause cause);

// View ids below this are the scene's own objects, the same on every device;
// instantiated objects get actor * kViewsPerActor + n from the server.
constexpr int32_t kViewsPerActor = 1000;

}  // namespace rooms
