#pragma once
// Where the online parts find the backend this run: the configured shared
// server, or the one start-up runs in-process (the embedded default). Empty:
// there is none this run (another game holds the data folder, or it would not
// start), and the online parts answer offline.
#include <string>

class OnlineServer {
 public:
  // Set by start-up: the --server address, or the embedded backend once it listens.
  static void Use(const std::string& baseUrl);
  // The address start-up gave, else the configured server address.
  static std::string BackendUrl();
  // False when the device has no network or no backend is known.
  static bool Reachable();
};
