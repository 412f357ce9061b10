#pragma once
// Turning bytes from the network into a Request: the target's path and query
// decoded, the few headers the backend reads, the body within its limit.
#include <string>
#include <string_view>

#include "backend/Http.h"

namespace backend {

// "/v1/db/a%20b?listen=1" → path "/v1/db/a b", query {listen: 1}; false on a broken escape.
bool DecodeTarget(std::string_view target, Request& req);

// One whole HTTP/1.1 request in `bytes` (what the server reads from a socket).
// False with `error` set when it is malformed, incomplete or over `maxBody`.
bool DecodeRequest(std::string_view bytes, size_t maxBody, Request& req, std::string& error);

}  // namespace backend
