/*
 * Drives a backend under test over real HTTP and raw sockets, and supplies the settings, accounts,
 * log capture and temporary folders around it. BackendTest::Start builds the nodes, Call sends one
 * curl request to an address made by Url, and Reply reads the body as JSON or as an error code.
 * RawExchange goes round curl where the exact bytes matter or the connection must stay open.
 */
#include "ServerTestSupport.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/Log.h"

namespace server_test {

Json Reply::json() const {
  std::string error;
  auto j = backend::ParseJson(body, 64, error);
  return j ? *j : Json();
}

int Reply::code() const {
  Json j = json();
  if (j.is_object() && j.contains("error") && j["error"].contains("code")) return j["error"]["code"].get<int>();
  return -1;
}

namespace {
// curl takes a return value other than size * n as a write error and aborts the transfer.
size_t Collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}
}  // namespace

Reply Call(const std::string& method, const std::string& url, const std::string& body, const std::string& token,
           const std::string& contentType) {
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
  headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
  // The empty header stops curl from adding its own "Expect: 100-continue" to an upload and
  // holding the body back for an interim answer.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);  // send "..", do not tidy it away
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (method != "GET" && method != "DELETE") {
    // POSTFIELDS keeps only the pointer, so body has to outlive the perform call. The explicit
    // size lets binary bodies with zero bytes through whole.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    char* location = nullptr;
    // Redirects are not followed; this is where one would have led. The string belongs to the
    // handle, so it is copied before cleanup.
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (location) reply.location = location;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

std::string RawExchange(uint16_t port, const std::string& bytes, int listenMs) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string out;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // The timeout bounds each single read, not the whole exchange: 1500 becomes 1 s and 500000 µs.
    timeval tv{5, 0};
    if (listenMs) tv = {listenMs / 1000, (listenMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    (void)!write(fd, bytes.data(), bytes.size());
    // Half-closing marks the end of the request while the reply can still be read.
    if (!listenMs) shutdown(fd, SHUT_WR);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  }
  close(fd);
  return out;
}

backend::BackendSettings CheapSettings(const std::string& dataDir) {
  backend::BackendSettings s;
  s.dataDir = dataDir;
  s.hashOpsLimit = 1;
  s.hashMemLimit = 8192;
  s.keepAliveSeconds = 1;
  s.workerThreads = 4;
  return s;
}

SafeLog::SafeLog() {
  // The listener holds this, so the destructor must remove it before the members go.
  id_ = engine::Log::AddListener([this](engine::LogLevel, const std::string& text) {
    std::lock_guard lock(lock_);
    lines_.push_back(text);
  });
}
SafeLog::~SafeLog() { engine::Log::RemoveListener(id_); }
bool SafeLog::Contains(const std::string& text) const {
  std::lock_guard lock(lock_);
  for (auto& l : lines_) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}
std::vector<std::string> SafeLog::Lines() const {
  std::lock_guard lock(lock_);
  return lines_;
}

void BackendTest::Start(backend::BackendSettings settings) {
  // Without the reset, the new nodes would be built while the old ones still run.
  nodes_.reset();
  nodes_ = std::make_unique<testing_support::BackendNodes>(settings);
}

Account BackendTest::SignUp(const std::string& email, const std::string& password) {
  Reply r = Call("POST", Url("/v1/accounts/signUp"), Json{{"email", email}, {"password", password}}.dump());
  // EXPECT, because ASSERT cannot be used in a function that returns a value; a failed sign-up
  // yields an empty Account.
  EXPECT_EQ(r.status, 200) << r.body;
  Json j = r.json();
  if (!j.is_object() || !j.contains("uid")) return {};
  return {j["uid"], j["idToken"], j["refreshToken"]};
}

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char pattern[] = "/tmp/tbm-backend-XXXXXX";
  path_ = mkdtemp(pattern);
}
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace server_test
