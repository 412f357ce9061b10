/*
 * Ties together the store, the access rules, the service and the HTTP server, and fixes the order
 * in which they come and go. Construction loads the rules, opens the store and hands both to the
 * service, so a bad setting fails before any port is open. Start puts the HTTP server in front of
 * the service; Stop removes it again while the service lives on.
 */
#include "backend/Backend.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "backend/HttpServer.h"
#include "backend/Service.h"
#include "platform/core/Log.h"

namespace backend {

namespace {

// A configured file replaces the built-in rules entirely; the two are not merged. Text that does
// not parse stops construction, with the source named in the error.
Rules LoadRules(const BackendSettings& s) {
  std::string text = Rules::DefaultText();
  if (!s.rulesFile.empty()) {
    std::ifstream in(s.rulesFile, std::ios::binary);
    if (!in) throw std::runtime_error("backend: cannot read the rules file " + s.rulesFile);
    std::stringstream buf;
    buf << in.rdbuf();
    text = buf.str();
  }
  std::string error;
  auto rules = Rules::Parse(text, error);
  if (!rules) throw std::runtime_error("backend: " + (s.rulesFile.empty() ? "built-in rules" : s.rulesFile) + ": " + error);
  return std::move(*rules);
}

// Postgres wins over the data folder when both are set.
std::unique_ptr<Store> OpenStore(const BackendSettings& s) {
  if (!s.postgres.empty()) return OpenPostgresStore(s.postgres);
  if (s.dataDir.empty()) return OpenSqliteStore("");
  std::error_code ec;
  std::filesystem::create_directories(s.dataDir, ec);
  if (ec) throw std::runtime_error("backend: cannot make the data folder " + s.dataDir + ": " + ec.message());
  return OpenSqliteStore((std::filesystem::path(s.dataDir) / "backend.sqlite").string());
}

}  // namespace

Backend::Backend(BackendSettings settings) : settings_(std::move(settings)) {
  Rules rules = LoadRules(settings_);
  std::unique_ptr<Store> store;
  try {
    store = OpenStore(settings_);
  } catch (const StoreError& e) {
    throw std::runtime_error(std::string("backend: ") + e.what());
  }
  // The service takes the store over in the next line, so the pointer needed for WatchChanges is
  // taken first.
  Store* shared = store.get();
  service_ = std::make_unique<Service>(settings_, std::move(store), std::move(rules));
  Service* service = service_.get();
  shared->WatchChanges([service](const std::vector<TreeChange>& changes, bool messages) {
    service->OnExternalChange(changes, messages);
  });
}

// Both the HTTP handler and the store's change callback hold a bare pointer to the service. Stop
// joins the worker threads, so no handler is still running when the watching is ended and the
// members go.
Backend::~Backend() {
  Stop();
  service_->StopWatching();
}

uint16_t Backend::Start() {
  HttpLimits limits;
  limits.maxBodyBytes = settings_.maxBodyBytes;
  limits.maxConnections = settings_.maxConnections;
  limits.requestTimeoutSeconds = settings_.requestTimeoutSeconds;
  limits.keepAliveSeconds = settings_.keepAliveSeconds;
  limits.workerThreads = settings_.workerThreads;
  limits.ioThreads = settings_.ioThreads;
  Service* service = service_.get();
  http_ = std::make_unique<HttpServer>(limits, [service](const Request& r) { return service->Handle(r); });
  port_ = http_->Start(settings_.listenAddress, settings_.port);
  // The address is known only now: with port 0 the system picks the port, and http_->Start returns
  // the real one.
  service_->SetBaseUrl(BaseUrl());
  engine::Log::Info("backend listening on " + settings_.listenAddress + ":" + std::to_string(port_));
  return port_;
}

void Backend::Stop() {
  if (http_) http_->Stop();
  http_.reset();
}

std::string Backend::BaseUrl() const {
  std::string host = settings_.listenAddress;
  if (host == "0.0.0.0") host = "127.0.0.1";
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(port_);
}

}  // namespace backend
