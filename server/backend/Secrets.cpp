/*
 * Draws tokens and ids from libsodium's random generator, hashes tokens for storage, and computes
 * argon2id password hashes. Each entry point first makes sure the library has started. Hashing and
 * verifying share one semaphore: they wait a bounded time for a slot and give it back after the
 * costly call.
 */
#include "backend/Secrets.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace backend {

namespace {
struct SodiumInit {
  SodiumInit() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  }
};
// The static local runs the start once even when many threads arrive together; if it throws, the
// next call tries again.
void EnsureSodium() { static SodiumInit once; }
}  // namespace

std::string RandomToken() {
  EnsureSodium();
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return text;
}

std::string RandomId() {
  EnsureSodium();
  // 26 + 26 + 10 = 62 characters; randombytes_uniform(62) yields 0 to 61 evenly, so the closing
  // zero byte is not picked.
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string id;
  while (id.size() < 28) id += alphabet[randombytes_uniform(62)];
  return id;
}

std::string TokenHash(const std::string& token) {
  EnsureSodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// Costs below libsodium's minimum are raised to it, and a slot count of 0 becomes 1, or no hash
// could start.
PasswordHasher::PasswordHasher(uint64_t opsLimit, uint64_t memLimit, int maxConcurrent, int waitMs)
    : opsLimit_(std::max<uint64_t>(opsLimit, crypto_pwhash_argon2id_OPSLIMIT_MIN)),
      memLimit_(std::max<uint64_t>(memLimit, crypto_pwhash_argon2id_MEMLIMIT_MIN)),
      waitMs_(waitMs),
      slots_(std::clamp(maxConcurrent, 1, 1024)) {
  EnsureSodium();
}

bool PasswordHasher::Acquire() { return slots_.try_acquire_for(std::chrono::milliseconds(waitMs_)); }

bool PasswordHasher::Hash(const std::string& password, std::string& out) {
  if (!Acquire()) return false;
  char hash[crypto_pwhash_STRBYTES];
  int rc = crypto_pwhash_str_alg(hash, password.data(), password.size(), opsLimit_, size_t(memLimit_),
                                 crypto_pwhash_ALG_ARGON2ID13);
  // Given back before the throw below, or each failed hash would cost a slot for good.
  slots_.release();
  if (rc != 0) throw std::runtime_error("password hashing ran out of memory");
  out = hash;
  return true;
}

int PasswordHasher::Verify(const std::string& hash, const std::string& password) {
  if (!Acquire()) return -1;
  // The stored hash carries its own salt and costs, so hashes made under other limits still
  // verify.
  int rc = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size());
  slots_.release();
  return rc == 0 ? 1 : 0;
}

}  // namespace backend
