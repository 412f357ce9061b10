#pragma once
// Checks tokens with the backend: POST {base}/v1/token/verify with {"idToken": token};
// 200 {"uid": ...} is a valid token, 401 an invalid one, anything else (or no answer
// within the time-out) means tokens cannot be checked now.
#include <chrono>
#include <string>

#include "server/rooms/TokenVerifier.h"

namespace roomserver {

class HttpTokenVerifier : public TokenVerifier {
 public:
  // `baseUrl` as "http://host:port"; false and `error` when it is not one.
  static bool ParseBaseUrl(const std::string& baseUrl, std::string& host, std::string& port,
                           std::string* error);
  HttpTokenVerifier(std::string host, std::string port,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
  TokenCheck Verify(const std::string& token) override;

 private:
  std::string host_;
  std::string port_;
  std::chrono::milliseconds timeout_;
};

}  // namespace roomserver
