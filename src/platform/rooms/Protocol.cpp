/*
 * Turns a disconnect cause into fixed text for log lines.
 */
#include "platform/rooms/Protocol.h"

namespace rooms {

const char* CauseName(DisconnectCause cause) {
  // There is no default label, so a compiler can warn when a new cause has no name here. The value
  // may come from the other side as a plain number cast to the enum, so one outside the list is
  // possible: 99 leaves the switch and gives "Unknown".
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::DisconnectByClient: return "DisconnectByClient";
    case DisconnectCause::DisconnectByServer: return "DisconnectByServer";
    case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
    case DisconnectCause::ClientTimeout: return "ClientTimeout";
    case DisconnectCause::ServerTimeout: return "ServerTimeout";
    case DisconnectCause::VersionMismatch: return "VersionMismatch";
    case DisconnectCause::InvalidAuthentication: return "InvalidAuthentication";
    case DisconnectCause::AuthenticationUnavailable: return "AuthenticationUnavailable";
    case DisconnectCause::MalformedFrame: return "MalformedFrame";
    case DisconnectCause::TooLargeFrame: return "TooLargeFrame";
    case DisconnectCause::TooManyMessages: return "TooManyMessages";
    case DisconnectCause::ServerFull: return "ServerFull";
    case DisconnectCause::BackgroundTimeout: return "BackgroundTimeout";
  }
  return "Unknown";
}

}  // namespace rooms
