// Leaderboards (best value kept, top rows, the caller's own rank) and the games
// service's own player identity: a display name and a picture address.
#include "backend/Service.h"

#include <algorithm>

namespace backend {

// Serves "board" for reading and "board/scores" for submitting, split at the first slash:
// "weekly/scores" gives board "weekly" and action "scores". The board must be one of the
// configured names before the store is asked anything.
Response Service::Leaderboards(const Request& req, const std::string& rest) {
  Auth auth = Authenticate(req);
  if (auth.refusal) return *auth.refusal;
  if (!auth.caller->signedIn) return ErrorAnswer(req, 401, kInvalidToken, "sign in first");
  std::string board = rest, action;
  size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    board = rest.substr(0, slash);
    action = rest.substr(slash + 1);
  }
  if (std::find(settings_.boards.begin(), settings_.boards.end(), board) == settings_.boards.end())
    return ErrorAnswer(req, 404, 0, "no such leaderboard");

  if (action == "scores" && req.method == "POST") {
    Response refusal;
    auto body = Body(req, refusal);
    if (!body) return refusal;
    std::string error;
    if (!OnlyMembers(*body, {"value"}, error)) return ErrorAnswer(req, 400, 0, error);
    // A missing member becomes JSON null here, so it fails the number check below and gets the
    // same answer as a wrong type.
    const Json v = body->value("value", Json());
    // The parser keeps non-negative numbers as unsigned, so the upper bound is tested before the
    // conversion to int64_t: 9223372036854775808 is refused instead of turning negative.
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)))
      return ErrorAnswer(req, 400, 0, "\"value\" must be a 64-bit whole number");
    // The answer carries the value the store keeps, which may be an earlier, higher one than was
    // just sent.
    int64_t best = store_->SubmitScore(board, auth.caller->uid, v.get<int64_t>());
    return JsonAnswer(200, {{"best", best}});
  }
  if (!action.empty() || req.method != "GET") return ErrorAnswer(req, 404, 0, "no such leaderboard action");
  int top = 10;
  if (req.query.count("top")) {
    try {
      top = std::stoi(req.query.at("top"));
    } catch (...) {
      return ErrorAnswer(req, 400, 0, "\"top\" must be a number");
    }
  }
  // Zero and negative requests become 1, and large ones stop at the configured maximum, which must
  // itself be at least 1.
  top = std::clamp(top, 1, settings_.maxBoardRows);
  Json entries = Json::array();
  for (auto& row : store_->TopScores(board, top))
    entries.push_back({{"rank", row.rank}, {"uid", row.uid}, {"playerName", row.playerName}, {"value", row.value}});
  // Stays JSON null in the answer when the caller has no score on this board.
  Json own = nullptr;
  if (auto mine = store_->OwnScore(board, auth.caller->uid)) own = {{"rank", mine->rank}, {"value", mine->value}};
  return JsonAnswer(200, {{"board", board}, {"entries", entries}, {"own", own}});
}

Response Service::GamesPlayerRoute(const Request& req) {
  Auth auth = Authenticate(req);
  if (auth.refusal) return *auth.refusal;
  if (!auth.caller->signedIn) return ErrorAnswer(req, 401, kInvalidToken, "sign in first");
  if (req.method == "GET") {
    // A user who has saved nothing yet gets a default record rather than a 404.
    auto p = store_->GetGamesPlayer(auth.caller->uid).value_or(GamesPlayer{});
    return JsonAnswer(200, {{"displayName", p.displayName}, {"imageUrl", p.imageUrl}});
  }
  if (req.method != "PUT") return ErrorAnswer(req, 405, 0, "use GET or PUT");
  Response refusal;
  auto body = Body(req, refusal);
  if (!body) return refusal;
  std::string error;
  if (!OnlyMembers(*body, {"displayName", "imageUrl"}, error)) return ErrorAnswer(req, 400, 0, error);
  // The update starts from the stored record, so a member left out of the body keeps its old
  // value. Nothing is written until both members have passed their checks.
  GamesPlayer p = store_->GetGamesPlayer(auth.caller->uid).value_or(GamesPlayer{});
  if (body->contains("displayName")) {
    auto& v = (*body)["displayName"];
    if (!v.is_string() || v.get_ref<const std::string&>().size() > 128)
      return ErrorAnswer(req, 400, 0, "displayName must be a string of at most 128 bytes");
    p.displayName = v;
  }
  if (body->contains("imageUrl")) {
    auto& v = (*body)["imageUrl"];
    if (!v.is_string() || v.get_ref<const std::string&>().size() > 2048)
      return ErrorAnswer(req, 400, 0, "imageUrl must be a string of at most 2048 bytes");
    p.imageUrl = v;
  }
  store_->SetGamesPlayer(auth.caller->uid, p);
  return JsonAnswer(200, {{"displayName", p.displayName}, {"imageUrl", p.imageUrl}});
}

}  // namespace backend
