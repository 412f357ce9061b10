// Avatar files "usersAvatar/{uid}.jpg": the owner writes a PNG or JPEG of at
// most 240,746 bytes (the most a client accepts back); anyone signed in reads.
#include "backend/Service.h"

namespace backend {

namespace {

constexpr size_t kMaxAvatarBytes = 341 * 353 * 2;

// Only the leading bytes are looked at, so a match says nothing about the rest of the file. The
// size tests come first, so an empty or short string gives nullptr instead of a read past its end.
const char* ImageType(const std::string& bytes) {
  static const char png[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() >= 8 && bytes.compare(0, 8, png, 8) == 0) return "image/png";
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
    return "image/jpeg";
  return nullptr;
}

}  // namespace

Response Service::Storage(const Request& req, const std::string& path) {
  const std::string folder = "usersAvatar/", suffix = ".jpg";
  std::string error;
  // The length test guards the subtraction after it, and its "<=" also turns away an empty uid: 12
  // bytes of folder and 4 of suffix mean a path needs at least 17.
  if (path.compare(0, folder.size(), folder) != 0 || path.size() <= folder.size() + suffix.size() ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return ErrorAnswer(req, 404, 0, "storage holds only usersAvatar/{uid}.jpg");
  std::string uid = path.substr(folder.size(), path.size() - folder.size() - suffix.size());
  // A "/" or "." inside the uid is refused here, so "usersAvatar/a/b.jpg" gets 400 and no deeper
  // folder can be named.
  if (!ValidSegment(uid, error)) return ErrorAnswer(req, 400, 0, error);
  Auth auth = Authenticate(req);
  if (auth.refusal) return *auth.refusal;
  if (!auth.caller->signedIn) return ErrorAnswer(req, 401, kInvalidToken, "sign in first");

  if (req.method == "GET") {
    auto bytes = store_->GetFile(path);
    if (!bytes) return ErrorAnswer(req, 404, 0, "no such file");
    Response r;
    // The type follows the stored bytes, since a PNG also sits under a ".jpg" name. It must be
    // worked out before the next line moves the bytes away.
    r.contentType = ImageType(*bytes) ? ImageType(*bytes) : "application/octet-stream";
    r.body = std::move(*bytes);
    return r;
  }
  if (req.method != "PUT") return ErrorAnswer(req, 405, 0, "use GET or PUT");
  if (uid != auth.caller->uid) return ErrorAnswer(req, 403, 0, "only the owner writes an avatar");
  if (req.body.size() > kMaxAvatarBytes)
    return ErrorAnswer(req, 413, 0, "an avatar holds at most " + std::to_string(kMaxAvatarBytes) + " bytes");
  // An empty body ends here too, with 415.
  if (!ImageType(req.body)) return ErrorAnswer(req, 415, 0, "an avatar must be a PNG or JPEG image");
  store_->PutFile(path, uid, req.body);
  return JsonAnswer(200, {{"path", path}, {"size", req.body.size()}});
}

}  // namespace backend
