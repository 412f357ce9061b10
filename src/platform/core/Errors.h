#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// Raised when code uses a handle whose object has been destroyed (or was never set).
class MissingObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
