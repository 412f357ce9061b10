// Sign-up, sign-in (e-mail and password, Facebook), token refresh, sign-out,
// profile, and the token check other servers ask for.
#include "backend/Service.h"

namespace backend {

namespace {

// In bytes. SignUp and SignIn share it, so a password that could be registered is not refused for
// its length later, and it bounds what the hasher is given.
constexpr size_t kMaxPassword = 1024;

// local@domain.tld, printable, no spaces; the usual sanity check, not RFC 5322.
bool PlausibleEmail(const std::string& email) {
  if (email.size() < 3 || email.size() > 254) return false;
  size_t at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
  std::string domain = email.substr(at + 1);
  size_t dot = domain.find('.');
  if (dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
  for (unsigned char c : email) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Addresses are stored and looked up through this, so a change of case makes no second account.
// The cast is needed because tolower is undefined for negative char values.
std::string Lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The scheme must be letters only and something must follow "://": with https, colon is 5, so the
// text needs at least 9 characters.
bool AbsoluteUrl(const std::string& s) {
  size_t colon = s.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    if (!std::isalpha(static_cast<unsigned char>(s[i]))) return false;
  }
  for (unsigned char c : s) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return s.size() > colon + 3;
}

// The account as clients see it; the password hash and the Facebook id stay out.
Json UserJson(const UserRecord& u) {
  return {{"uid", u.uid}, {"email", u.email}, {"displayName", u.displayName}, {"photoUrl", u.photoUrl}};
}

}  // namespace

// Routes one account action. Reading one's own profile is the one GET; the rest are POST and have
// their body parsed before the action is looked at, so a bad body is refused even for an unknown
// action. signOut and profile need a signed-in caller, while sign-up, the sign-ins and refresh go
// by what the body carries.
Response Service::Accounts(const Request& req, const std::string& action) {
  if (action == "me" && req.method == "GET") {
    Auth auth = Authenticate(req);
    if (auth.refusal) return *auth.refusal;
    if (!auth.caller->signedIn) return ErrorAnswer(req, 401, kInvalidToken, "sign in first");
    auto user = store_->FindUser(auth.caller->uid);
    if (!user) return ErrorAnswer(req, 404, kUserNotFound, "the account no longer exists");
    return JsonAnswer(200, UserJson(*user));
  }
  if (req.method != "POST") return ErrorAnswer(req, 405, 0, "use POST");
  Response refusal;
  auto body = Body(req, refusal);
  if (!body) return refusal;
  if (action == "signUp") return SignUp(req, *body);
  if (action == "signIn") return SignIn(req, *body);
  if (action == "facebook") return SignInFacebook(req, *body);
  if (action == "refresh") return Refresh(req, *body);
  if (action == "signOut" || action == "profile") {
    Auth auth = Authenticate(req);
    if (auth.refusal) return *auth.refusal;
    if (!auth.caller->signedIn) return ErrorAnswer(req, 401, kInvalidToken, "sign in first");
    std::string error;
    if (action == "signOut") {
      if (!OnlyMembers(*body, {}, error)) return ErrorAnswer(req, 400, 0, error);
      // Names just the session this token belongs to; each sign-in gets a session id of its own.
      store_->DeleteSession(auth.token.session);
      EndStreams(auth.token.session);  // a copied token listens no longer either
      return JsonAnswer(200, Json::object());
    }
    if (!OnlyMembers(*body, {"displayName", "photoUrl"}, error)) return ErrorAnswer(req, 400, 0, error);
    // Unset means the member was not sent, which differs from an empty string. Both members are
    // checked before the store is touched, so a bad photoUrl cannot leave a new name behind.
    std::optional<std::string> name, photo;
    if (body->contains("displayName")) {
      auto& v = (*body)["displayName"];
      // is_string comes first because get_ref throws on another type.
      if (!v.is_string() || v.get_ref<const std::string&>().size() > 128)
        return ErrorAnswer(req, 400, 0, "displayName must be a string of at most 128 bytes");
      name = v.get<std::string>();
    }
    if (body->contains("photoUrl")) {
      auto& v = (*body)["photoUrl"];
      if (!v.is_string() || v.get_ref<const std::string&>().size() > 2048 ||
          (!v.get_ref<const std::string&>().empty() && !AbsoluteUrl(v)))
        return ErrorAnswer(req, 400, 0, "photoUrl must be empty or an absolute address");
      photo = v.get<std::string>();
    }
    store_->UpdateProfile(auth.caller->uid, name, photo);
    // Read back, so the answer also carries the fields that were not sent.
    auto user = store_->FindUser(auth.caller->uid);
    if (!user) return ErrorAnswer(req, 404, kUserNotFound, "the account no longer exists");
    return JsonAnswer(200, UserJson(*user));
  }
  return ErrorAnswer(req, 404, 0, "no such account action");
}

// Checks the fields, hashes the password, stores the account and opens its first session. The
// cheap checks come first, so a request refused for its form costs no hashing.
Response Service::SignUp(const Request& req, const Json& body) {
  std::string error;
  if (!OnlyMembers(body, {"email", "password", "displayName"}, error)) return ErrorAnswer(req, 400, 0, error);
  if (!body.contains("email") || !body["email"].is_string() || !PlausibleEmail(body["email"]))
    return ErrorAnswer(req, 400, kInvalidEmail, "The email address is badly formatted.");
  if (!body.contains("password") || !body["password"].is_string())
    return ErrorAnswer(req, 400, kWeakPassword, "The password must be a string of at least 6 characters.");
  std::string password = body["password"];
  if (password.size() < 6 || password.size() > kMaxPassword)
    return ErrorAnswer(req, 400, kWeakPassword, "The password must be 6 to 1024 characters long.");
  std::string name;
  if (body.contains("displayName")) {
    if (!body["displayName"].is_string() || body["displayName"].get_ref<const std::string&>().size() > 128)
      return ErrorAnswer(req, 400, 0, "displayName must be a string of at most 128 bytes");
    name = body["displayName"];
  }
  std::string email = Lower(body["email"]);
  // Saves the hashing when the address is known to be taken; CreateUser below still decides, as
  // another sign-up may take it in between.
  if (store_->FindUserByEmail(email))
    return ErrorAnswer(req, 400, kEmailAlreadyInUse, "The email address is already in use by another account.");
  UserRecord user{RandomId(), email, "", "", name, ""};
  if (!hasher_.Hash(password, user.passwordHash))
    return ErrorAnswer(req, 429, kTooManyRequests, "Too many sign-ins at once; try again later.");
  if (!store_->CreateUser(user))
    return ErrorAnswer(req, 400, kEmailAlreadyInUse, "The email address is already in use by another account.");
  return SessionAnswer(req, user, RandomToken());
}

Response Service::SignIn(const Request& req, const Json& body) {
  std::string error;
  if (!OnlyMembers(body, {"email", "password"}, error)) return ErrorAnswer(req, 400, 0, error);
  if (!body.contains("email") || !body["email"].is_string() || !PlausibleEmail(body["email"]))
    return ErrorAnswer(req, 400, kInvalidEmail, "The email address is badly formatted.");
  // A longer password can't have been registered through SignUp, so it is answered as a wrong one
  // without hashing.
  if (!body.contains("password") || !body["password"].is_string() ||
      body["password"].get_ref<const std::string&>().size() > kMaxPassword)
    return ErrorAnswer(req, 400, kWrongPassword, "The password is invalid.");
  auto user = store_->FindUserByEmail(Lower(body["email"]));
  if (!user) return ErrorAnswer(req, 400, kUserNotFound, "There is no account with this email address.");
  // Accounts made by SignInFacebook have no password hash, so there is nothing to verify against.
  if (user->passwordHash.empty()) return ErrorAnswer(req, 400, kWrongPassword, "The password is invalid.");
  // Three outcomes: negative means the hasher was too busy to check, 0 a mismatch, anything else a
  // match.
  int ok = hasher_.Verify(user->passwordHash, body["password"]);
  if (ok < 0) return ErrorAnswer(req, 429, kTooManyRequests, "Too many sign-ins at once; try again later.");
  if (ok == 0) return ErrorAnswer(req, 400, kWrongPassword, "The password is invalid.");
  return SessionAnswer(req, *user, RandomToken());
}

Response Service::SignInFacebook(const Request& req, const Json& body) {
  std::string error;
  if (!OnlyMembers(body, {"accessToken"}, error)) return ErrorAnswer(req, 400, 0, error);
  if (!body.contains("accessToken") || !body["accessToken"].is_string() ||
      body["accessToken"].get_ref<const std::string&>().empty())
    return ErrorAnswer(req, 400, kInvalidCredential, "A Facebook access token is needed.");
  auto fb = FacebookUser(body["accessToken"], error);
  if (!fb) return ErrorAnswer(req, 400, kInvalidCredential, "The Facebook credential is not valid: " + error);
  auto user = store_->FindUserByFacebook(fb->first);
  if (!user) {
    UserRecord created{RandomId(), "", "", fb->first, fb->second, ""};
    if (!store_->CreateUser(created)) user = store_->FindUserByFacebook(fb->first);  // a parallel first sign-in
    else user = created;
    if (!user) return ErrorAnswer(req, 500, kFailure, "the account could not be made");
  }
  return SessionAnswer(req, *user, RandomToken());
}

Response Service::Refresh(const Request& req, const Json& body) {
  std::string error;
  if (!OnlyMembers(body, {"refreshToken"}, error)) return ErrorAnswer(req, 400, 0, error);
  if (!body.contains("refreshToken") || !body["refreshToken"].is_string())
    return ErrorAnswer(req, 400, kInvalidToken, "refreshToken is missing");
  // The store looks tokens up by their hash; this one is kept to be handed to SessionAnswer as the
  // token being used up.
  const std::string used = TokenHash(body["refreshToken"]);
  auto token = store_->FindToken(used, TokenKind::Refresh);
  if (!token) return ErrorAnswer(req, 401, kInvalidToken, "the refresh token is not valid");
  // A token counts as expired from its very second on: one with expires 1000 is refused at 1000.
  // The whole session goes with it, and the client has to sign in anew.
  if (token->expires <= NowSeconds()) {
    store_->DeleteSession(token->session);
    return ErrorAnswer(req, 401, kTokenExpired, "the refresh token has expired; sign in again");
  }
  auto user = store_->FindUser(token->subject);
  if (!user) return ErrorAnswer(req, 401, kUserNotFound, "the account no longer exists");
  // Each refresh token is good once: the session gets a fresh pair.
  return SessionAnswer(req, *user, token->session, used);
}

// The common end of sign-up, both sign-ins and refresh. The first three pass a new session id;
// refresh passes the existing one with the hash of the token it used. The plain tokens go out in
// the answer only, and the store receives their hashes.
Response Service::SessionAnswer(const Request& req, const UserRecord& user, const std::string& session,
                               const std::string& usedRefreshHash) {
  std::string idToken = RandomToken(), refreshToken = RandomToken();
  int64_t now = NowSeconds();
  // The count rises before the tokens are stored, so a call refused below counts towards the 1000
  // too.
  if (++sessionsIssued_ % 1000 == 0) store_->PurgeExpiredTokens(now);  // keeps the table from growing for ever
  // Two refreshes with one token: the first to commit wins, the other is refused.
  if (!store_->ReplaceSessionTokens(session, TokenHash(idToken), {user.uid, session, now + settings_.idTokenSeconds},
                                    TokenHash(refreshToken), {user.uid, session, now + settings_.refreshTokenSeconds},
                                    usedRefreshHash))
    return ErrorAnswer(req, 401, kInvalidToken, "the refresh token is not valid");
  Json answer = UserJson(user);
  answer["idToken"] = idToken;
  answer["refreshToken"] = refreshToken;
  answer["expiresIn"] = settings_.idTokenSeconds;
  return JsonAnswer(200, answer);
}

Response Service::VerifyToken(const Request& req) {
  if (req.method != "POST") return ErrorAnswer(req, 405, 0, "use POST");
  Response refusal;
  auto body = Body(req, refusal);
  if (!body) return refusal;
  std::string error;
  // OnlyMembers runs first: an empty error means it passed and idToken is absent or not a string.
  if (!OnlyMembers(*body, {"idToken"}, error) || !body->contains("idToken") || !(*body)["idToken"].is_string())
    return ErrorAnswer(req, 400, 0, error.empty() ? "idToken is missing" : error);
  // Looked up as an ID token, so a refresh token is not accepted here; unknown and expired tokens
  // get the same answer.
  auto token = store_->FindToken(TokenHash((*body)["idToken"]), TokenKind::Id);
  if (!token || token->expires <= NowSeconds()) return ErrorAnswer(req, 401, kInvalidToken, "the ID token is not valid");
  return JsonAnswer(200, {{"uid", token->subject}});
}

}  // namespace backend
