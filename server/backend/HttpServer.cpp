#include "backend/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "backend/BeastRequest.h"
#include "platform/core/Log.h"

namespace backend {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

std::string SseEvent(const std::string& event, const std::string& data, const std::string& id) {
  std::string out;
  if (!id.empty()) out += "id: " + id + "\n";
  out += "event: " + event + "\n";
  // Data never holds a raw newline: it is compact JSON.
  out += "data: " + data + "\n\n";
  return out;
}

namespace {

constexpr size_t kMaxQueuedStreamBytes = 4 * 1024 * 1024;

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string ErrorBody(int status, const std::string& message) {
  // Hand-built so that a message can never break the JSON.
  std::string escaped;
  for (char c : message) {
    if (c == '"' || c == '\\') escaped += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) escaped += c;
  }
  return "{\"error\":{\"code\":0,\"status\":" + std::to_string(status) + ",\"message\":\"" + escaped + "\"}}";
}

}  // namespace

struct HttpServer::Impl {
  ~Impl() { acceptor.reset(); }
  HttpLimits limits;
  Handler handler;
  std::atomic<int> connections{0};
  std::atomic<bool> stopping{false};
  std::mutex sessionsLock;
  std::vector<std::weak_ptr<EventSink>> streams;  // closed at Stop
  std::unique_ptr<tcp::acceptor> acceptor;
  std::vector<std::thread> threads;
  // Sessions that its queue still holds touch the members above when it goes.
  net::io_context ioc;
  // Joined at Stop, so empty when it goes, before the io_context.
  std::unique_ptr<net::thread_pool> pool;

  void Accept();
};

namespace {

class Session : public EventSink, public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, HttpServer::Impl& server)
      : server_(server), stream_(std::move(socket)), timer_(stream_.get_executor()) {
    ++server_.connections;
  }
  ~Session() override { --server_.connections; }

  void Run(bool overLimit) {
    if (overLimit) {
      // Still a clear answer, then the door closes.
      Respond(503, ErrorBody(503, "too many connections"), false);
      return;
    }
    Read();
  }

  // EventSink
  void Send(std::string text) override { SendShared(std::make_shared<const std::string>(std::move(text))); }
  void SendShared(std::shared_ptr<const std::string> text) override {
    if (!open_) return;
    net::post(stream_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      self->Queue(std::move(text));
    });
  }
  void Close() override {
    open_ = false;
    net::post(stream_.get_executor(), [self = shared_from_this()] { self->Shut(); });
  }
  void End(std::string text) override {
    net::post(stream_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      if (!self->open_) return;
      self->Queue(std::make_shared<const std::string>(std::move(text)));
      self->closeAfterWrite_ = true;
      if (!self->writing_) self->Shut();
    });
  }
  bool IsOpen() const override { return open_; }
  void SetExpiry(int64_t when) override { expiry_ = when; }

 private:
  void Read() {
    parser_.emplace();
    parser_->body_limit(server_.limits.maxBodyBytes);
    parser_->header_limit(16 * 1024);
    stream_.expires_after(std::chrono::seconds(server_.limits.requestTimeoutSeconds));
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->OnRead(ec);
        return;
      }
      // A client that asks before sending its body (curl does above 1 KB) is told to go on.
      if (beast::iequals(self->parser_->get()[http::field::expect], "100-continue")) {
        static const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
        net::async_write(self->stream_, net::buffer(goOn), [self](beast::error_code ec, size_t) {
          if (ec) {
            self->Shut();
            return;
          }
          self->ReadBody();
        });
        return;
      }
      self->ReadBody();
    });
  }

  void ReadBody() {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == net::error::operation_aborted || ec == beast::error::timeout ||
        ec == net::error::connection_reset || ec == net::error::eof) {
      Shut();
      return;
    }
    if (ec == http::error::body_limit) {
      engine::Log::Warning("backend: 413 request body over " + std::to_string(server_.limits.maxBodyBytes) + " bytes");
      Respond(413, ErrorBody(413, "request body too large"), false);
      return;
    }
    if (ec) {
      engine::Log::Warning("backend: 400 unreadable request: " + ec.message());
      Respond(400, ErrorBody(400, "malformed HTTP request"), false);
      return;
    }
    auto& msg = parser_->get();
    Request req;
    if (!FromBeast(msg, req)) {
      engine::Log::Warning("backend: 400 broken escape in request target");
      Respond(400, ErrorBody(400, "broken escape in the address"), false);
      return;
    }
    keepAlive_ = msg.keep_alive();
    net::post(*server_.pool, [self = shared_from_this(), req = std::move(req)] {
      Response resp;
      try {
        resp = self->server_.handler(req);
      } catch (const std::exception& e) {
        engine::Log::Error("backend: 500 " + req.method + " " + req.path + ": " + e.what());
        resp = Response{500, "application/json", ErrorBody(500, "internal error"), {}, {}};
      }
      net::post(self->stream_.get_executor(),
                [self, resp = std::move(resp)]() mutable { self->OnHandled(std::move(resp)); });
    });
  }

  void OnHandled(Response resp) {
    if (resp.stream) {
      StartStream(std::move(resp));
      return;
    }
    Respond(resp.status, std::move(resp.body), keepAlive_, resp.contentType, resp.headers);
  }

  void Respond(int status, std::string body, bool keepAlive, const std::string& type = "application/json",
               const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    auto res = std::make_shared<http::response<http::string_body>>(http::status(status), 11);
    res->set(http::field::server, "tabbymunch-backend");
    res->set(http::field::content_type, type);
    res->set(http::field::cache_control, "no-store");
    for (auto& [k, v] : headers) res->set(k, v);
    res->body() = std::move(body);
    res->keep_alive(keepAlive);
    res->prepare_payload();
    stream_.expires_after(std::chrono::seconds(server_.limits.requestTimeoutSeconds));
    http::async_write(stream_, *res, [self = shared_from_this(), res, keepAlive](beast::error_code ec, size_t) {
      if (!ec && !keepAlive && res->result_int() >= 400) {
        self->Linger();
        return;
      }
      if (ec || !keepAlive || self->server_.stopping) {
        self->Shut();
        return;
      }
      self->Read();
    });
  }

  // After refusing a request whose body is still coming: stop sending, read and
  // drop what comes for a moment, so that the client reads the answer instead of
  // a reset connection.
  void Linger() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(std::chrono::seconds(2));
    stream_.async_read_some(net::buffer(discard_), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->Shut();
        return;
      }
      self->Linger();
    });
  }

  void StartStream(Response resp) {
    open_ = true;
    streaming_ = true;
    stream_.expires_never();
    {
      std::lock_guard lock(server_.sessionsLock);
      std::erase_if(server_.streams, [](auto& w) { return w.expired(); });
      server_.streams.push_back(shared_from_this());
    }
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
                       "Connection: close\r\nServer: tabbymunch-backend\r\n\r\n";
    Queue(std::make_shared<const std::string>(std::move(head)));
    auto start = std::move(resp.stream);
    net::post(*server_.pool, [self = shared_from_this(), start = std::move(start)] {
      try {
        start(self);
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("backend: event stream could not start: ") + e.what());
        self->Close();
      }
    });
    Tick();
    WatchPeer();
  }

  // A read that only ends when the client goes away.
  void WatchPeer() {
    stream_.socket().async_read_some(net::buffer(discard_), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->Shut();
        return;
      }
      self->WatchPeer();
    });
  }

  void Tick() {
    timer_.expires_after(std::chrono::seconds(server_.limits.keepAliveSeconds));
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || !self->open_) return;
      if (self->expiry_ && Now() >= self->expiry_) {
        self->Queue(std::make_shared<const std::string>(SseEvent("auth_revoked", "null")));
        self->closeAfterWrite_ = true;
        return;
      }
      static const auto keepAlive = std::make_shared<const std::string>(": keep-alive\n\n");
      self->Queue(keepAlive);
      self->Tick();
    });
  }

  void Queue(std::shared_ptr<const std::string> text) {
    if (!open_ && streaming_) return;
    queuedBytes_ += text->size();
    if (queuedBytes_ > kMaxQueuedStreamBytes) {
      engine::Log::Warning("backend: event stream dropped: the client reads too slowly");
      Shut();
      return;
    }
    queue_.push_back(std::move(text));
    if (!writing_) WriteNext();
  }

  // Everything queued goes out in one write: under a burst of changes a stream
  // costs one system call per burst, not one per event.
  void WriteNext() {
    if (queue_.empty()) {
      writing_ = false;
      if (closeAfterWrite_) Shut();
      return;
    }
    writing_ = true;
    gather_.clear();
    size_t bytes = 0;
    for (const auto& text : queue_) {
      if (gather_.size() == kMaxGather || (bytes && bytes + text->size() > kMaxGatherBytes)) break;
      gather_.emplace_back(text->data(), text->size());
      bytes += text->size();
    }
    net::async_write(stream_.socket(), gather_, [self = shared_from_this(), n = gather_.size(), bytes](beast::error_code ec, size_t) {
      self->queuedBytes_ -= bytes;
      self->queue_.erase(self->queue_.begin(), self->queue_.begin() + std::ptrdiff_t(n));
      if (ec) {
        self->Shut();
        return;
      }
      self->WriteNext();
    });
  }

  void Shut() {
    open_ = false;
    timer_.cancel();
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

  HttpServer::Impl& server_;
  beast::tcp_stream stream_;
  net::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool keepAlive_ = false;
  std::atomic<bool> open_{false};
  bool streaming_ = false;
  bool writing_ = false;
  bool closeAfterWrite_ = false;
  std::atomic<int64_t> expiry_{0};
  size_t queuedBytes_ = 0;
  std::deque<std::shared_ptr<const std::string>> queue_;
  static constexpr size_t kMaxGather = 64;
  static constexpr size_t kMaxGatherBytes = 256 * 1024;
  std::vector<net::const_buffer> gather_;  // the write under way (the queue's front texts)
  char discard_[512];
};

}  // namespace

void HttpServer::Impl::Accept() {
  acceptor->async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (ec == net::error::operation_aborted || stopping) return;
      // Out of descriptors and the like: say so, breathe, go on.
      engine::Log::Warning("backend: accept failed: " + ec.message());
      auto timer = std::make_shared<net::steady_timer>(ioc, std::chrono::milliseconds(50));
      timer->async_wait([this, timer](beast::error_code) { Accept(); });
      return;
    }
    bool overLimit = connections.load() >= limits.maxConnections;
    if (overLimit) engine::Log::Warning("backend: 503 connection refused: too many open connections");
    std::make_shared<Session>(std::move(socket), *this)->Run(overLimit);
    Accept();
  });
}

HttpServer::HttpServer(HttpLimits limits, Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
  impl_->handler = std::move(handler);
}

HttpServer::~HttpServer() { Stop(); }

uint16_t HttpServer::Start(const std::string& address, uint16_t port) {
  beast::error_code ec;
  auto ip = net::ip::make_address(address, ec);
  if (ec) throw std::runtime_error("backend: cannot listen on \"" + address + "\": not an IP address");
  auto& a = impl_->acceptor;
  a = std::make_unique<tcp::acceptor>(impl_->ioc);
  tcp::endpoint endpoint(ip, port);
  a->open(endpoint.protocol(), ec);
  if (!ec) a->set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) a->bind(endpoint, ec);
  if (!ec) a->listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    throw std::runtime_error("backend: cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message());
  }
  impl_->pool = std::make_unique<net::thread_pool>(std::max(1, impl_->limits.workerThreads));
  impl_->Accept();
  for (int i = 0; i < std::max(1, impl_->limits.ioThreads); ++i) impl_->threads.emplace_back([this] { impl_->ioc.run(); });
  return a->local_endpoint().port();
}

void HttpServer::Stop() {
  if (!impl_ || impl_->threads.empty()) return;
  impl_->stopping = true;
  net::post(impl_->ioc, [this] {
    beast::error_code ec;
    impl_->acceptor->close(ec);
  });
  {
    std::lock_guard lock(impl_->sessionsLock);
    for (auto& w : impl_->streams) {
      if (auto s = w.lock()) s->Close();
    }
    impl_->streams.clear();
  }
  // The network stops first; handlers still running finish, and what they hand
  // back waits in the stopped io_context until it goes.
  impl_->ioc.stop();
  for (auto& t : impl_->threads) t.join();
  impl_->threads.clear();
  impl_->pool->join();
}

int HttpServer::OpenConnections() const { return impl_->connections.load(); }

}  // namespace backend
