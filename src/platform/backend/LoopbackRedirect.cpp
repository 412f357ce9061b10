/*
 * Listens on a loopback port and, on a thread of its own, answers requests until one asks for the
 * sign-in path. The constructor already binds and listens, so RedirectUri can be handed out before
 * Await; a browser that connects early waits in the backlog. One object serves one Await. The
 * destructor raises stop_ and joins the thread, so `done` must not destroy the object from that
 * thread.
 */
#include "platform/backend/LoopbackRedirect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace engine {

namespace {

// Undoes form encoding: "a%20b+c" gives "a b c". A '%' needs two hex digits after it: "%41" gives
// 4 * 16 + 1 = 65, 'A', while "%4" fails.
bool Decode(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%') {
      if (i + 2 >= in.size()) return false;
      int v = 0;
      for (int k = 1; k <= 2; ++k) {
        char c = in[i + k];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v * 16 + d;
      }
      out += char(v);
      i += 2;
    } else {
      out += in[i] == '+' ? ' ' : in[i];
    }
  }
  return true;
}

// "GET /signed-in?a=1&b=2 HTTP/1.1" → {a: 1, b: 2}; false for anything else.
bool ParseRequestLine(const std::string& head, LoopbackRedirect::Query& query) {
  const std::string prefix = "GET /signed-in";
  if (head.compare(0, prefix.size(), prefix) != 0) return false;
  size_t end = head.find(' ', prefix.size());
  if (end == std::string::npos) return false;
  std::string target = head.substr(prefix.size(), end - prefix.size());
  // Refuses longer paths: "/signed-instead" leaves "stead" here. A bare "/signed-in" leaves
  // nothing and passes with an empty query.
  if (!target.empty() && target[0] != '?') return false;
  std::string_view rest = std::string_view(target).substr(target.empty() ? 0 : 1);
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    size_t eq = pair.find('=');
    std::string k, v;
    // A pair that does not decode is skipped and the rest are kept. A key without '=' gets an
    // empty value, and a repeated key keeps its last value.
    if (Decode(pair.substr(0, eq), k) && (eq == std::string_view::npos || Decode(pair.substr(eq + 1), v))) query[k] = v;
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return true;
}

void Answer(int client, const char* status, const std::string& text) {
  std::string page = "<!doctype html><html><body><p>" + text + "</p></body></html>";
  std::string reply = std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
  (void)!send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
}

}  // namespace

LoopbackRedirect::LoopbackRedirect() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0, so the system picks a free one and getsockname reads it back. Any
  // failure leaves fd_ at -1, which Listening and Await test.
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 4) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
}

LoopbackRedirect::~LoopbackRedirect() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) close(fd_);
}

std::string LoopbackRedirect::RedirectUri() const { return "http://127.0.0.1:" + std::to_string(port_) + "/signed-in"; }

void LoopbackRedirect::Await(double timeoutSeconds, std::function<void(bool, Query)> done) {
  // Without a socket, or on a second call, `done` runs at once on the caller's thread.
  if (fd_ < 0 || thread_.joinable()) {
    done(false, {});
    return;
  }
  thread_ = std::thread([this, timeoutSeconds, done = std::move(done)] {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      // Waits in slices of 100 ms so that stop_ and the deadline are noticed soon.
      if (poll(&p, 1, 100) <= 0) continue;
      int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Without this limit a client that connects and sends nothing would block recv, and the
      // destructor's join with it.
      timeval tv{2, 0};
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      std::string head;
      char buf[1024];
      ssize_t n;
      while (head.find("\r\n") == std::string::npos && head.size() < 16384 && (n = recv(client, buf, sizeof buf, 0)) > 0)
        head.append(buf, size_t(n));
      Query query;
      if (!ParseRequestLine(head, query)) {
        Answer(client, "404 Not Found", "Nothing here.");  // a stray request (a favicon); keep waiting
        close(client);
        continue;
      }
      Answer(client, "200 OK", "Signed in. You can go back to the game.");
      close(client);
      done(true, std::move(query));
      return;
    }
    done(false, {});
  });
}

}  // namespace engine
