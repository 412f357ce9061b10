#pragma once
// Who a connecting player is: the backend's answer for the token it presents.
// Verify may block (it may ask the backend over HTTP); the server calls it on worker
// threads of its own, never on its network loop, and from several at once.
#include <string>

namespace roomserver {

struct TokenCheck {
  enum class Outcome { Valid, Invalid, Unavailable };
  Outcome outcome = Outcome::Invalid;
  std::string userId;
  std::string detail;  // for the log: why it is not valid
};

class TokenVerifier {
 public:
  virtual ~TokenVerifier() = default;
  virtual TokenCheck Verify(const std::string& token) = 0;
};

}  // namespace roomserver
