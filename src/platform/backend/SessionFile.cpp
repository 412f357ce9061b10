/*
 * Stores the session as one JSON object. Loading demands a uid and a refresh token, both non-empty
 * strings, and fills in defaults for other fields that are missing. Saving goes through a ".tmp"
 * neighbour that replaces the real file only once it is complete.
 */
#include "platform/backend/SessionFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace engine {

std::optional<StoredSession> LoadSession(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buf;
  buf << in.rdbuf();
  // With exceptions turned off, bad JSON gives a discarded value, which then fails the is_object
  // test.
  Json j = Json::parse(buf.str(), nullptr, false);
  if (!j.is_object() || !j.contains("uid") || !j["uid"].is_string() || !j.contains("refreshToken") ||
      !j["refreshToken"].is_string()) {
    Log::Warning("backend client: ignoring an unreadable session file " + file);
    return std::nullopt;
  }
  StoredSession s;
  s.user.uid = j["uid"];
  s.user.email = j.value("email", "");
  s.user.displayName = j.value("displayName", "");
  s.user.photoUrl = j.value("photoUrl", "");
  s.idToken = j.value("idToken", "");
  s.refreshToken = j["refreshToken"];
  s.idExpires = j.value("idExpires", int64_t(0));
  if (s.user.uid.empty() || s.refreshToken.empty()) return std::nullopt;
  return s;
}

bool SaveSession(const std::string& file, const StoredSession& s) {
  Json j = {{"uid", s.user.uid},         {"email", s.user.email},         {"displayName", s.user.displayName},
            {"photoUrl", s.user.photoUrl}, {"idToken", s.idToken},        {"refreshToken", s.refreshToken},
            {"idExpires", s.idExpires}};
  // Invalid UTF-8, say in a display name, is replaced; the default handler would throw.
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string temp = file + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  fchmod(fd, 0600);  // an older file of looser mode is tightened too
  // Synced before the rename, so the new name does not reach the disk ahead of its contents. A
  // short write counts as failure and leaves the old session in place.
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
  close(fd);
  if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

void DeleteSession(const std::string& file) { unlink(file.c_str()); }

}  // namespace engine
