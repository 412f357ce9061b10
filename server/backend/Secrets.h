#pragma once
// Random tokens and their stored form, and argon2id password hashes with a cap
// on how many are computed at once.
#include <cstdint>
#include <semaphore>
#include <string>

namespace backend {

// 32 random bytes as URL-safe base64 (no padding).
std::string RandomToken();
// An opaque id: 28 random letters and digits.
std::string RandomId();
// What is stored for a token: hex SHA-256 of its text.
std::string TokenHash(const std::string& token);

class PasswordHasher {
 public:
  PasswordHasher(uint64_t opsLimit, uint64_t memLimit, int maxConcurrent, int waitMs);
  // False when no hashing slot came free in time (the caller answers "too many requests").
  bool Hash(const std::string& password, std::string& out);
  // 1 match, 0 no match, -1 no slot in time.
  int Verify(const std::string& hash, const std::string& password);

 private:
  bool Acquire();
  uint64_t opsLimit_;
  uint64_t memLimit_;
  int waitMs_;
  std::counting_semaphore<1024> slots_;
};

}  // namespace backend
