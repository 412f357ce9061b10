// A stand-in for Facebook login and Graph: a login page listing the configured
// test users, a loopback redirect carrying the access token and "user_id", and
// Graph-shaped answers to "me?fields=...", "me/picture". Sign-in asks the Graph
// address from the configuration, so the real service can be put in its place.
#include <curl/curl.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>

#include "backend/Service.h"
#include "platform/core/Log.h"

namespace backend {

namespace {

// Makes a value fit for element text and for double-quoted attributes, the two places where the
// login page puts it.
std::string Html(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Keeps letters, digits and "-_.~" and writes each other byte as %XX, so "a b&" becomes
// "a%20b%26". The loop variable is unsigned because a negative char would give a negative index
// into hex.
std::string UrlEscape(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += char(c);
    else out += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return out;
}

// Only the player's own machine may receive the token.
bool LoopbackRedirect(const std::string& uri) {
  for (const char* prefix : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
    std::string p = prefix;
    if (uri.compare(0, p.size(), p) == 0) {
      for (unsigned char c : uri) {
        // A line break would split the Location header, and after a '#' the query added later
        // would land in the fragment, which browsers do not send.
        if (c <= 0x20 || c == 0x7f || c == '#') return false;
      }
      return true;
    }
  }
  return false;
}

// Splits "a=1&b=2" into a map. A repeated key keeps its last value, a key without '=' gets an
// empty one, and a pair that cannot be decoded is left out while the others stay.
std::map<std::string, std::string> FormFields(const std::string& body) {
  std::map<std::string, std::string> out;
  std::string_view rest(body);
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    size_t eq = pair.find('=');
    std::string k, v;
    if (PercentDecode(pair.substr(0, eq), k, true) &&
        (eq == std::string_view::npos || PercentDecode(pair.substr(eq + 1), v, true)))
      out[k] = v;
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return out;
}

// A plain square picture in the user's own colour.
std::string Picture(const std::string& id, int size) {
  // The colour depends on the id alone, so a user's picture stays the same between requests.
  // Overflow in the unsigned product wraps and is part of the hash.
  unsigned h = 2166136261u;
  for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  std::vector<unsigned char> pixels(size_t(size) * size * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // Each channel takes seven bits of the hash and lies between 64 and 191, never near black or
    // white. A hash of 0x811C9DC5 gives 133, 93 and 92.
    pixels[i] = 64 + (h & 127);
    pixels[i + 1] = 64 + ((h >> 8) & 127);
    pixels[i + 2] = 64 + ((h >> 16) & 127);
    pixels[i + 3] = 255;
  }
  std::string png;
  stbi_write_png_to_func([](void* ctx, void* data, int n) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(n)); },
                         &png, size, size, 4, pixels.data(), size * 4);
  return png;
}

// Called by curl for each piece of the answer. Returning less than it was given makes curl abort
// the transfer, which FacebookUser then reports as a failed request.
size_t Collect(char* data, size_t size, size_t n, void* out) {
  auto* s = static_cast<std::string*>(out);
  if (s->size() + size * n > 64 * 1024) return 0;  // a Graph answer is small
  s->append(data, size * n);
  return size * n;
}

}  // namespace

// Resolves an access token to the user's id and name. Without a Graph address it checks the tokens
// that dialog/choose stored; with one it asks that service. On failure it returns nothing and sets
// error.
std::optional<std::pair<std::string, std::string>> Service::FacebookUser(const std::string& accessToken,
                                                                         std::string& error) {
  if (settings_.facebookGraphUrl.empty()) {
    // The store knows tokens by hash only, so the lookup must hash just as PutToken's caller does.
    // A token is already expired in the very second of its expiry.
    auto token = store_->FindToken(TokenHash(accessToken), TokenKind::Facebook);
    if (!token || token->expires <= NowSeconds()) {
      error = "unknown or expired token";
      return std::nullopt;
    }
    for (auto& u : settings_.facebookUsers) {
      if (u.id == token->subject) return std::make_pair(u.id, u.name);
    }
    // A stored token can outlast its user when the configuration has changed since the login.
    error = "the test user is gone from the configuration";
    return std::nullopt;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "no HTTP client";
    return std::nullopt;
  }
  // Escaping keeps a '&' or '#' in the token from changing the rest of the query.
  std::string url = settings_.facebookGraphUrl + "/me?fields=id,name&access_token=" + UrlEscape(accessToken);
  std::string answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  // Keeps curl from using signals for timeouts, which does not go together with a multithreaded
  // process.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  // The status must be read before the cleanup frees the handle. Cleaning up here also covers each
  // return below.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) {
    error = std::string("Graph request failed: ") + curl_easy_strerror(rc);
    return std::nullopt;
  }
  auto j = ParseJson(answer, 8, error);
  // A refused token, an answer that is not JSON and an id that is not a string all end in the same
  // message, which replaces the parser's. A missing name is accepted and becomes empty.
  if (status != 200 || !j || !j->is_object() || !j->contains("id") || !(*j)["id"].is_string()) {
    error = "Graph refused the token (HTTP " + std::to_string(status) + ")";
    return std::nullopt;
  }
  return std::make_pair((*j)["id"].get<std::string>(), j->value("name", std::string()));
}

// The login runs through these routes in turn: dialog/oauth shows the page, its form posts to
// dialog/choose, which stores a token and redirects with it, and graph/me answers for that token.
// A known route with another method falls through to the 404.
Response Service::Facebook(const Request& req, const std::string& rest) {
  if (rest == "dialog/oauth" && req.method == "GET") {
    std::string redirect = req.query.count("redirect_uri") ? req.query.at("redirect_uri") : "";
    std::string state = req.query.count("state") ? req.query.at("state") : "";
    if (!LoopbackRedirect(redirect)) return ErrorAnswer(req, 400, 0, "redirect_uri must be a loopback http address");
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Log in with Facebook</title></head>"
                       "<body><h1>Log in to Tabbymunch</h1><p>Choose a test user:</p>";
    // Nothing is remembered between the page and the choice: each user's form carries redirect_uri
    // and state along as hidden fields.
    for (auto& u : settings_.facebookUsers) {
      page += "<form method=\"post\" action=\"/facebook/dialog/choose\">"
              "<input type=\"hidden\" name=\"user\" value=\"" + Html(u.id) + "\">"
              "<input type=\"hidden\" name=\"redirect_uri\" value=\"" + Html(redirect) + "\">"
              "<input type=\"hidden\" name=\"state\" value=\"" + Html(state) + "\">"
              "<button type=\"submit\">" + Html(u.name) + "</button></form>";
    }
    page += "</body></html>";
    Response r;
    r.contentType = "text/html; charset=utf-8";
    r.body = page;
    return r;
  }
  if (rest == "dialog/choose" && req.method == "POST") {
    auto form = FormFields(req.body);
    // A missing field becomes an empty string. The reference stays valid while form["user"] and
    // form["state"] may add entries, since a std::map does not move its elements.
    const std::string& redirect = form["redirect_uri"];
    // Checked again because the address comes back from the browser, not from the server's memory.
    if (!LoopbackRedirect(redirect)) return ErrorAnswer(req, 400, 0, "redirect_uri must be a loopback http address");
    const FacebookTestUser* user = nullptr;
    for (auto& u : settings_.facebookUsers) {
      if (u.id == form["user"]) user = &u;
    }
    if (!user) return ErrorAnswer(req, 400, 0, "no such test user");
    std::string token = RandomToken();
    store_->PutToken(TokenHash(token), TokenKind::Facebook,
                     {user->id, "facebook", NowSeconds() + settings_.facebookTokenSeconds});
    // A redirect that already has a query is extended with '&', any other starts one with '?'. The
    // state goes back as it came, so the client can match the answer to its request.
    std::string location = redirect + (redirect.find('?') == std::string::npos ? "?" : "&") +
                           "access_token=" + UrlEscape(token) + "&user_id=" + UrlEscape(user->id) +
                           "&expires_in=" + std::to_string(settings_.facebookTokenSeconds) +
                           "&state=" + UrlEscape(form["state"]);
    Response r;
    r.status = 302;
    r.contentType = "text/plain";
    r.headers.emplace_back("Location", location);
    return r;
  }
  if ((rest == "graph/me" || rest == "graph/me/picture") && req.method == "GET") {
    std::string token = req.query.count("access_token") ? req.query.at("access_token") : "";
    // The query parameter comes first; the header counts only when that is missing or empty.
    if (token.empty() && req.authorization.compare(0, 7, "Bearer ") == 0) token = req.authorization.substr(7);
    auto record = store_->FindToken(TokenHash(token), TokenKind::Facebook);
    const FacebookTestUser* user = nullptr;
    if (record && record->expires > NowSeconds()) {
      for (auto& u : settings_.facebookUsers) {
        if (u.id == record->subject) user = &u;
      }
    }
    // An unknown token, an expired one and one whose user has left the configuration get the same
    // answer.
    if (!user) {
      engine::Log::Warning("backend: 401 GET /facebook/" + rest + ": invalid access token");
      return JsonAnswer(401, {{"error", {{"message", "Invalid OAuth access token."}, {"type", "OAuthException"}, {"code", 190}}}});
    }
    if (rest == "graph/me/picture") {
      int size = 128;
      // Height is read last and wins: width=200 and height=100 give 100. A value that is not a
      // number leaves the size as it was.
      for (const char* key : {"width", "height"}) {
        if (req.query.count(key)) {
          try {
            size = std::stoi(req.query.at(key));
          } catch (...) {
          }
        }
      }
      Response r;
      r.contentType = "image/png";
      // The clamp bounds the memory a request can claim: 512 × 512 × 4 is 1 MiB of pixels. It also
      // turns 0 and negative sizes into 1.
      r.body = Picture(user->id, std::clamp(size, 1, 512));
      return r;
    }
    std::string fields = req.query.count("fields") ? req.query.at("fields") : "id,name";
    Json me = Json::object();
    std::string_view rest2(fields);
    // Unknown names are skipped without an error: "id,foo,email" answers with id and email.
    while (!rest2.empty()) {
      size_t comma = rest2.find(',');
      std::string f(rest2.substr(0, comma));
      if (f == "id") me["id"] = user->id;
      else if (f == "name") me["name"] = user->name;
      else if (f == "first_name") me["first_name"] = user->firstName;
      else if (f == "email") me["email"] = user->email;
      if (comma == std::string_view::npos) break;
      rest2.remove_prefix(comma + 1);
    }
    return JsonAnswer(200, me);
  }
  return ErrorAnswer(req, 404, 0, "no such Facebook route");
}

}  // namespace backend
