#include "backend/HttpServer.h"

#include <sched.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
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

// No more network threads than processors the server may run on: on one core a
// second thread only adds switches between the two.
int NetworkThreads(int wanted) {
  cpu_set_t set;
  CPU_ZERO(&set);
  int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : wanted;
  return std::max(1, std::min(wanted, cores));
}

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

class Session;

// What another thread asks of an event stream, in the order it asked.
struct StreamOrder {
  enum Kind { kSend, kEnd, kClose };
  std::shared_ptr<Session> session;
  std::shared_ptr<const std::string> text;
  Kind kind = kSend;
};

// One network thread with the connections it alone serves. Events for its streams
// wait in one inbox, so a change heard by thousands of streams costs one hand-over
// per thread, not one per stream.
struct NetThread {
  net::io_context ioc{1};
  std::thread thread;
  std::mutex inboxLock;
  std::condition_variable inboxRoom;
  std::vector<StreamOrder> inbox;
  bool stopped = false;  // nothing waits for room any more
  std::vector<StreamOrder> taken;  // the orders being carried out (network thread only)
  std::vector<Session*> due;       // their streams with text to write

  void Order(StreamOrder order);
  void CarryOut();
  void Stop();
};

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
  // Sessions that their queues and inboxes still hold touch the members above when they go.
  std::vector<std::unique_ptr<NetThread>> netThreads;
  size_t nextNet = 0;  // where the next connection goes (accepting thread only)
  // Joined at Stop, so empty when it goes, before the network threads.
  std::unique_ptr<net::thread_pool> pool;

  void Accept();
};

namespace {

class Session : public EventSink, public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, HttpServer::Impl& server, NetThread& thread)
      : server_(server), thread_(thread), stream_(std::move(socket)), timer_(stream_.get_executor()) {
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
    thread_.Order({shared_from_this(), std::move(text), StreamOrder::kSend});
  }
  void Close() override {
    open_ = false;
    thread_.Order({shared_from_this(), nullptr, StreamOrder::kClose});
  }
  void End(std::string text) override {
    thread_.Order({shared_from_this(), std::make_shared<const std::string>(std::move(text)), StreamOrder::kEnd});
  }
  bool IsOpen() const override { return open_; }
  void SetExpiry(int64_t when) override { expiry_ = when; }

  // On the network thread, in the order the orders came. True: the stream has text
  // to write once every order at hand is taken.
  bool Take(StreamOrder& order) {
    switch (order.kind) {
      case StreamOrder::kSend:
        if (!Enqueue(std::move(order.text))) return false;
        break;
      case StreamOrder::kClose:
        Shut();
        return false;
      case StreamOrder::kEnd:
        if (!open_) return false;
        closeAfterWrite_ = true;
        Enqueue(std::move(order.text));
        break;
    }
    if (writing_ || flushDue_) return false;
    flushDue_ = true;
    return true;
  }
  void Flush() {
    flushDue_ = false;
    if (!writing_) WriteNext();
  }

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
    // Events are written at once where the socket takes them, without waiting.
    beast::error_code ec;
    stream_.socket().non_blocking(true, ec);
    if (ec) {
      Shut();
      return;
    }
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
        self->QueueLast(std::make_shared<const std::string>(SseEvent("auth_revoked", "null")));
        return;
      }
      static const auto keepAlive = std::make_shared<const std::string>(": keep-alive\n\n");
      self->Queue(keepAlive);
      self->Tick();
    });
  }

  void Queue(std::shared_ptr<const std::string> text) {
    if (Enqueue(std::move(text)) && !writing_) WriteNext();
  }

  // False: nothing to write (a closed stream, an empty text, or a client too slow, now dropped).
  bool Enqueue(std::shared_ptr<const std::string> text) {
    if ((!open_ && streaming_) || text->empty()) return false;
    queuedBytes_ += text->size();
    if (queuedBytes_ > kMaxQueuedStreamBytes) {
      engine::Log::Warning("backend: event stream dropped: the client reads too slowly");
      Shut();
      return false;
    }
    queue_.push_back(std::move(text));
    return true;
  }

  // The stream's last event: once it is out, the stream closes.
  void QueueLast(std::shared_ptr<const std::string> text) {
    if (!open_) return;
    closeAfterWrite_ = true;
    Queue(std::move(text));
    if (!writing_) Shut();
  }

  // Everything queued goes out in one write: under a burst of changes a stream
  // costs one system call per burst, not one per event. What the socket takes at
  // once is done; only the rest waits for the socket.
  void WriteNext() {
    writing_ = true;
    while (!queue_.empty()) {
      Gather();
      beast::error_code ec;
      size_t written = stream_.socket().write_some(gather_, ec);
      if (ec == net::error::would_block || ec == net::error::try_again) break;
      if (ec) {
        Shut();
        return;
      }
      Consume(written);
    }
    if (queue_.empty()) {
      writing_ = false;
      if (closeAfterWrite_) Shut();
      return;
    }
    net::async_write(stream_.socket(), gather_, [self = shared_from_this()](beast::error_code ec, size_t written) {
      self->Consume(written);
      if (ec) {
        self->Shut();
        return;
      }
      self->WriteNext();
    });
  }

  // The queue's front texts, from where the last write stopped.
  void Gather() {
    gather_.clear();
    size_t bytes = 0;
    size_t skip = frontWritten_;
    for (const auto& text : queue_) {
      if (gather_.size() == kMaxGather || (bytes && bytes + text->size() > kMaxGatherBytes)) break;
      gather_.emplace_back(text->data() + skip, text->size() - skip);
      bytes += text->size() - skip;
      skip = 0;
    }
  }

  void Consume(size_t written) {
    queuedBytes_ -= written;
    while (written) {
      size_t left = queue_.front()->size() - frontWritten_;
      if (written < left) {
        frontWritten_ += written;
        return;
      }
      written -= left;
      frontWritten_ = 0;
      queue_.pop_front();
    }
  }

  void Shut() {
    open_ = false;
    timer_.cancel();
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

  HttpServer::Impl& server_;
  NetThread& thread_;
  beast::tcp_stream stream_;
  net::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool keepAlive_ = false;
  std::atomic<bool> open_{false};
  bool streaming_ = false;
  bool writing_ = false;
  bool closeAfterWrite_ = false;
  bool flushDue_ = false;  // in its network thread's list of streams to write
  std::atomic<int64_t> expiry_{0};
  size_t queuedBytes_ = 0;
  std::deque<std::shared_ptr<const std::string>> queue_;
  size_t frontWritten_ = 0;  // bytes of the front text already out
  static constexpr size_t kMaxGather = 64;
  static constexpr size_t kMaxGatherBytes = 256 * 1024;
  std::vector<net::const_buffer> gather_;  // the write under way (the queue's front texts)
  char discard_[512];
};

// The network thread a thread runs, if it is one.
thread_local NetThread* runningNet = nullptr;
// About 2.5 ms of sending on one core: enough to keep a network thread busy, little
// enough that a write's deliveries never wait behind many earlier writes.
constexpr size_t kMaxInbox = 512;

void NetThread::Order(StreamOrder order) {
  std::unique_lock lock(inboxLock);
  // Whoever outruns this thread waits for it: the changes it hands over are not
  // acknowledged faster than they go out, and the orders waiting stay few. A
  // network thread never waits, so two can never wait for each other.
  if (!runningNet) inboxRoom.wait(lock, [this] { return inbox.size() < kMaxInbox || stopped; });
  // Handed over under the lock: whatever one caller orders stays ahead of its next order.
  if (inbox.empty()) net::post(ioc, [this] { CarryOut(); });
  inbox.push_back(std::move(order));
}

// Every order is taken first, then each stream writes once: a stream with several
// changes waiting sends them in one write.
void NetThread::CarryOut() {
  {
    std::lock_guard lock(inboxLock);
    taken.swap(inbox);
  }
  inboxRoom.notify_all();
  for (auto& order : taken) {
    if (order.session->Take(order)) due.push_back(order.session.get());
  }
  for (Session* session : due) session->Flush();
  due.clear();
  taken.clear();
}

void NetThread::Stop() {
  {
    std::lock_guard lock(inboxLock);
    stopped = true;
  }
  inboxRoom.notify_all();
  ioc.stop();
}

}  // namespace

void HttpServer::Impl::Accept() {
  NetThread& thread = *netThreads[nextNet];
  nextNet = (nextNet + 1) % netThreads.size();
  acceptor->async_accept(thread.ioc, [this, &thread](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (ec == net::error::operation_aborted || stopping) return;
      // Out of descriptors and the like: say so, breathe, go on.
      engine::Log::Warning("backend: accept failed: " + ec.message());
      auto timer = std::make_shared<net::steady_timer>(netThreads[0]->ioc, std::chrono::milliseconds(50));
      timer->async_wait([this, timer](beast::error_code) { Accept(); });
      return;
    }
    bool overLimit = connections.load() >= limits.maxConnections;
    if (overLimit) engine::Log::Warning("backend: 503 connection refused: too many open connections");
    auto session = std::make_shared<Session>(std::move(socket), *this, thread);
    net::post(thread.ioc, [session, overLimit] { session->Run(overLimit); });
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
  for (int i = 0; i < NetworkThreads(impl_->limits.ioThreads); ++i)
    impl_->netThreads.push_back(std::make_unique<NetThread>());
  auto& a = impl_->acceptor;
  a = std::make_unique<tcp::acceptor>(impl_->netThreads[0]->ioc);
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
  for (auto& t : impl_->netThreads) {
    t->thread = std::thread([thread = t.get()] {
      runningNet = thread;
      auto work = net::make_work_guard(thread->ioc);  // a thread without connections yet waits for them
      thread->ioc.run();
    });
  }
  return a->local_endpoint().port();
}

void HttpServer::Stop() {
  if (!impl_ || impl_->netThreads.empty() || !impl_->netThreads[0]->thread.joinable()) return;
  impl_->stopping = true;
  net::post(impl_->netThreads[0]->ioc, [this] {
    beast::error_code ec;
    impl_->acceptor->close(ec);
  });
  std::vector<std::weak_ptr<EventSink>> streams;
  {
    std::lock_guard lock(impl_->sessionsLock);
    streams.swap(impl_->streams);
  }
  // Outside the lock: a close may wait for room in a network thread's inbox, and
  // that thread may want the lock to start a stream.
  for (auto& w : streams) {
    if (auto s = w.lock()) s->Close();
  }
  // The network stops first; handlers still running finish, and what they hand
  // back waits in the stopped io_context until it goes.
  for (auto& t : impl_->netThreads) t->Stop();
  for (auto& t : impl_->netThreads) t->thread.join();
  impl_->pool->join();
}

int HttpServer::OpenConnections() const { return impl_->connections.load(); }

}  // namespace backend
