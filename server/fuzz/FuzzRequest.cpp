// Raw bytes as one HTTP request, decoded and handled by a backend with an
// in-memory store, as if they had come off a socket.
#include <cstdint>
#include <memory>

#include "backend/RequestDecoder.h"
#include "backend/Service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static backend::Service* service = [] {
    backend::BackendSettings s;
    s.hashOpsLimit = 1;
    s.hashMemLimit = 8192;
    s.facebookGraphUrl = "";
    std::string error;
    auto rules = backend::Rules::Parse(backend::Rules::DefaultText(), error);
    return new backend::Service(s, backend::OpenSqliteStore(""), std::move(*rules));
  }();
  backend::Request req;
  std::string error;
  if (!backend::DecodeRequest(std::string_view(reinterpret_cast<const char*>(data), size), 256 * 1024, req, error))
    return 0;
  backend::Response resp = service->Handle(req);
  if (resp.status < 100 || resp.status > 599) __builtin_trap();
  return 0;
}
