#pragma once
// The signed-in session on disk: one JSON file, readable by the player alone
// (mode 0600), replaced atomically so a crash leaves the old or the new one.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend/BackendClient.h"

namespace engine {

struct StoredSession {
  BackendUser user;
  std::string idToken;
  std::string refreshToken;
  int64_t idExpires = 0;  // seconds since the epoch
};

// nullopt when there is no file or it does not hold a session (it is then ignored).
std::optional<StoredSession> LoadSession(const std::string& file);
// False when the file could not be written.
bool SaveSession(const std::string& file, const StoredSession& session);
void DeleteSession(const std::string& file);

}  // namespace engine
