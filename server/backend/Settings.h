#pragma once
// Everything the backend service can be told at start: where it listens and keeps
// its data, how hard passwords are hashed, how long tokens live, and the limits
// that keep bad or greedy clients from hurting others.
#include <cstdint>
#include <string>
#include <vector>

namespace backend {

struct FacebookTestUser {
  std::string id;
  std::string name;
  std::string firstName;
  std::string email;
};

struct BackendSettings {
  std::string listenAddress = "127.0.0.1";
  uint16_t port = 0;  // 0: the system picks one; Backend::Port() reports it
  std::string dataDir;  // holds backend.sqlite; empty: an in-memory store (tests only)
  std::string postgres;  // libpq connection string; set: PostgreSQL instead of SQLite in dataDir
  std::string rulesFile;  // empty: the built-in rules
  int workerThreads = 64;  // writers wait here for their group commit
  int ioThreads = 2;

  // argon2id cost; the defaults are the production figures (19 MiB, t = 2).
  uint64_t hashOpsLimit = 2;
  uint64_t hashMemLimit = 19ull * 1024 * 1024;
  int maxConcurrentHashes = 4;
  int hashQueueWaitMs = 5000;

  int idTokenSeconds = 3600;
  int refreshTokenSeconds = 30 * 24 * 3600;

  size_t maxBodyBytes = 256 * 1024;  // the largest avatar plus headroom
  int maxJsonDepth = 16;
  int maxConnections = 20000;
  int requestTimeoutSeconds = 30;
  int keepAliveSeconds = 15;
  int challengeSeconds = 120;  // how long a written challenge allows its answers
  // The secret room servers present to report in to the node directory; empty: the
  // directory is closed. Set only from the settings file.
  std::string serverSecret;
  int roomNodeSeconds = 10;  // how long a room server's report holds

  // Leaderboard identifiers (configuration of the store account).
  std::vector<std::string> boards = {"topScore", "topLevel", "bossFight"};
  int maxBoardRows = 100;

  // The Facebook stand-in: users its login page offers, and where sign-in asks
  // the Graph service (empty: this server's own stand-in, without a request).
  std::vector<FacebookTestUser> facebookUsers = {
      {"100001", "Tabby Tester", "Tabby", "tabby@example.com"},
      {"100002", "Munch Tester", "Munch", "munch@example.com"}};
  std::string facebookGraphUrl;
  int facebookTokenSeconds = 3600;
};

// Reads a JSON configuration file over the defaults; unknown keys are errors.
// Returns an empty string on success, else one line saying what is wrong.
std::string LoadSettingsFile(const std::string& path, BackendSettings& settings);

}  // namespace backend
