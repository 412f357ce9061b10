#pragma once
// A backend started in-process on loopback with cheap password hashing, and a
// plain HTTP caller for driving it the way any client does.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/backend/Backend.h"
#include "server/backend/JsonInput.h"
#include "fixtures/BackendNodes.h"

namespace server_test {

using backend::Json;

struct Reply {
  long status = 0;  // 0: no answer at all
  std::string body;
  std::string location;
  Json json() const;  // null when the body is not JSON
  int code() const;   // error.code, or -1
};

// One request; `token` goes into "Authorization: Bearer".
Reply Call(const std::string& method, const std::string& url, const std::string& body = "",
           const std::string& token = "", const std::string& contentType = "application/json");

// Sends raw bytes on a fresh connection and returns whatever comes back. With
// `listenMs` the connection stays open for writing and is read for that long.
std::string RawExchange(uint16_t port, const std::string& bytes, int listenMs = 0);

backend::BackendSettings CheapSettings(const std::string& dataDir = "");

struct Account {
  std::string uid, idToken, refreshToken;
};

// Log lines, collected from every thread.
class SafeLog {
 public:
  SafeLog();
  ~SafeLog();
  bool Contains(const std::string& text) const;
  std::vector<std::string> Lines() const;

 private:
  int id_;
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(CheapSettings()); }
  void Start(backend::BackendSettings settings);
  // With two nodes, successive calls go to alternate nodes.
  std::string Url(const std::string& path) { return nodes_->Url(calls_++) + path; }
  uint16_t Port() { return nodes_->Node(0).Port(); }
  Account SignUp(const std::string& email, const std::string& password = "secret-1");

  std::unique_ptr<testing_support::BackendNodes> nodes_;
  int calls_ = 0;
};

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace server_test
