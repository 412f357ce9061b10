/*
 * Parses one complete HTTP/1.1 request held in memory and copies what the backend uses into its
 * own Request. DecodeRequest feeds the bytes to Beast's parser until the message is complete, then
 * FromBeast copies method and headers and hands the target to DecodeTarget. Splitting on '?', '&'
 * and '=' happens before percent-decoding, so an escaped separator stays part of its name or
 * value.
 */
#include "backend/RequestDecoder.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "backend/BeastRequest.h"
#include "backend/TreePath.h"

namespace backend {

bool DecodeTarget(std::string_view target, Request& req) {
  size_t q = target.find('?');
  if (!PercentDecode(target.substr(0, q), req.path, false)) return false;
  if (q == std::string_view::npos) return true;
  std::string_view rest = target.substr(q + 1);
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    size_t eq = pair.find('=');
    std::string key, value;
    if (!PercentDecode(pair.substr(0, eq), key, true)) return false;
    if (eq != std::string_view::npos && !PercentDecode(pair.substr(eq + 1), value, true)) return false;
    // A repeated name keeps its last value, so "a=1&a=2" leaves a=2. "listen" without '=' is
    // stored with an empty value, while "=x" is dropped.
    if (!key.empty()) req.query[key] = value;
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return true;
}

// Fails only on a broken escape in the target; an absent header becomes an empty string. The body
// is moved out, so `msg` must not be read for it afterwards.
bool FromBeast(boost::beast::http::request<boost::beast::http::string_body>& msg, Request& req) {
  namespace http = boost::beast::http;
  req.method = std::string(msg.method_string());
  if (!DecodeTarget(std::string_view(msg.target().data(), msg.target().size()), req)) return false;
  req.authorization = std::string(msg[http::field::authorization]);
  req.contentType = std::string(msg[http::field::content_type]);
  req.accept = std::string(msg[http::field::accept]);
  req.lastEventId = std::string(msg["Last-Event-ID"]);
  req.body = std::move(msg.body());
  return true;
}

bool DecodeRequest(std::string_view bytes, size_t maxBody, Request& req, std::string& error) {
  namespace http = boost::beast::http;
  http::request_parser<http::string_body> parser;
  parser.body_limit(maxBody);
  parser.header_limit(16 * 1024);
  // Without eager parsing, put() stops after the header and leaves the body for a later call.
  parser.eager(true);
  boost::beast::error_code ec;
  size_t used = 0;
  while (used < bytes.size() && !parser.is_done()) {
    size_t n = parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), ec);
    // Running out of input is not yet a refusal: the is_done() check after the loop decides that.
    if (ec == http::error::need_more) break;
    if (ec) {
      error = ec == http::error::body_limit ? "request body too large" : "malformed HTTP request: " + ec.message();
      return false;
    }
    if (n == 0) break;
    used += n;
  }
  if (!parser.is_done()) {
    parser.put_eof(ec);
    if (ec || !parser.is_done()) {
      error = "incomplete HTTP request";
      return false;
    }
  }
  auto msg = parser.release();
  if (!FromBeast(msg, req)) {
    error = "broken escape in the address";
    return false;
  }
  return true;
}

}  // namespace backend
