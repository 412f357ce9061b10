/*
 * Overlays a JSON file on settings that already hold their defaults. The text is parsed, its keys
 * are checked against a fixed list, and then each key present is converted to its field's type.
 * Every failure comes back as one line that starts with the file's path.
 */
#include "backend/Settings.h"

#include <fstream>
#include <sstream>

#include "backend/JsonInput.h"

namespace backend {

std::string LoadSettingsFile(const std::string& path, BackendSettings& s) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  std::stringstream buf;
  buf << in.rdbuf();
  std::string error;
  auto j = ParseJson(buf.str(), 8, error);
  if (!j) return path + ": " + error;
  // A new setting must be added both here and to the reads below. An unknown key is refused before
  // any field has changed.
  if (!OnlyMembers(*j, {"hashOpsLimit", "hashMemLimit", "maxConcurrentHashes", "idTokenSeconds",
                        "refreshTokenSeconds", "maxConnections", "keepAliveSeconds", "workerThreads", "ioThreads",
                        "boards", "facebookUsers", "facebookGraphUrl", "postgres", "serverSecret", "roomNodeSeconds"},
                   error))
    return path + ": " + error;
  try {
    auto num = [&](const char* key, auto& field) {
      // An absent key keeps the default. The contains check comes first because operator[] on a
      // mutable object would insert a null. A value of the wrong type throws, and fields read
      // before it keep their new values.
      if (j->contains(key)) field = (*j)[key].get<std::decay_t<decltype(field)>>();
    };
    num("hashOpsLimit", s.hashOpsLimit);
    num("hashMemLimit", s.hashMemLimit);
    num("maxConcurrentHashes", s.maxConcurrentHashes);
    num("idTokenSeconds", s.idTokenSeconds);
    num("refreshTokenSeconds", s.refreshTokenSeconds);
    num("maxConnections", s.maxConnections);
    num("keepAliveSeconds", s.keepAliveSeconds);
    num("workerThreads", s.workerThreads);
    num("ioThreads", s.ioThreads);
    if (j->contains("boards")) s.boards = (*j)["boards"].get<std::vector<std::string>>();
    num("roomNodeSeconds", s.roomNodeSeconds);
    if (j->contains("serverSecret")) s.serverSecret = (*j)["serverSecret"].get<std::string>();
    if (j->contains("postgres")) s.postgres = (*j)["postgres"].get<std::string>();
    if (j->contains("facebookGraphUrl")) s.facebookGraphUrl = (*j)["facebookGraphUrl"].get<std::string>();
    if (j->contains("facebookUsers")) {
      // A list in the file replaces the built-in users and does not add to them; an empty list
      // leaves none.
      s.facebookUsers.clear();
      for (auto& u : (*j)["facebookUsers"]) {
        if (!OnlyMembers(u, {"id", "name", "first_name", "email"}, error)) return path + ": facebookUsers: " + error;
        // Only "id" is required: at() throws without it, while the other members fall back to "".
        s.facebookUsers.push_back({u.at("id").get<std::string>(), u.value("name", std::string()),
                                   u.value("first_name", std::string()), u.value("email", std::string())});
      }
    }
  } catch (const Json::exception& e) {
    return path + ": " + e.what();
  }
  return "";
}

}  // namespace backend
