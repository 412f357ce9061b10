#pragma once
// The embedded default: with no server configured, the game runs the backend
// in-process on loopback with its data in the data folder, and tells the
// online parts where it listens.
#include <memory>
#include <string>

namespace backend {
class Backend;
}

class EmbeddedBackend {
 public:
  // `shared`: the --server address; the configured address comes next; only
  // when neither is given is the embedded backend started. Call in a running engine.
  explicit EmbeddedBackend(const std::string& shared);
  ~EmbeddedBackend();
  bool running() const { return backend_ != nullptr; }

 private:
  std::unique_ptr<backend::Backend> backend_;
};
