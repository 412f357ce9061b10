/*
 * Asks the backend over plain HTTP whether a player's token is good and turns what happens into
 * one of three outcomes. ParseBaseUrl splits a configured address into the host and port that the
 * constructor keeps. Verify then opens a fresh connection for each token, posts it as JSON and
 * blocks until it has an answer or an error. No state changes between calls, and network errors
 * come back as an outcome, not as an exception.
 */
#include "server/rooms/HttpTokenVerifier.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

namespace roomserver {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;

bool HttpTokenVerifier::ParseBaseUrl(const std::string& baseUrl, std::string& host,
                                     std::string& port, std::string* error) {
  const std::string scheme = "http://";
  if (baseUrl.rfind(scheme, 0) != 0) {
    if (error) *error = "the backend address must start with http://";
    return false;
  }
  std::string rest = baseUrl.substr(scheme.size());
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find('/') != std::string::npos) {
    if (error) *error = "the backend address must be http://host:port with no path";
    return false;
  }
  // "box:8090" splits into "box" and "8090", while a bare "box" gets port 80. "box:" leaves an
  // empty port, which the digits test refuses.
  size_t colon = rest.rfind(':');
  host = colon == std::string::npos ? rest : rest.substr(0, colon);
  port = colon == std::string::npos ? "80" : rest.substr(colon + 1);
  bool digits = !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
  if (host.empty() || !digits) {
    if (error) *error = "the backend address must be http://host:port";
    return false;
  }
  return true;
}

HttpTokenVerifier::HttpTokenVerifier(std::string host, std::string port,
                                     std::chrono::milliseconds timeout)
    : host_(std::move(host)), port_(std::move(port)), timeout_(timeout) {}

TokenCheck HttpTokenVerifier::Verify(const std::string& token) {
  using Outcome = TokenCheck::Outcome;
  // Resolving, connecting, writing and reading are called without an error code, so they throw on
  // failure, and the handler at the end turns that into Unavailable.
  try {
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    beast::tcp_stream stream(io);
    stream.expires_after(timeout_);
    stream.connect(resolver.resolve(host_, port_));

    http::request<http::string_body> request{http::verb::post, "/v1/token/verify", 11};
    request.set(http::field::host, host_);
    request.set(http::field::content_type, "application/json");
    request.body() = nlohmann::json{{"idToken", token}}.dump();
    request.prepare_payload();
    stream.expires_after(timeout_);
    http::write(stream, request);

    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(16 * 1024);  // a verify answer is a few bytes; refuse a flood
    stream.expires_after(timeout_);
    http::read(stream, buffer, parser);
    const auto& response = parser.get();
    // The answer is complete by now, so a failed shutdown must not spoil it.
    beast::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);

    // Only this status condemns the token. Any other failure is reported as Unavailable, so a
    // backend in trouble does not make a good token look bad.
    if (response.result() == http::status::unauthorized)
      return {Outcome::Invalid, {}, "the backend refused the token"};
    if (response.result() != http::status::ok)
      return {Outcome::Unavailable, {}, "the backend answered " +
                                            std::to_string(response.result_int())};
    // With exceptions off, broken JSON gives a discarded value, which fails the is_object test
    // like any other wrong shape.
    auto body = nlohmann::json::parse(response.body(), nullptr, false);
    if (!body.is_object() || !body.contains("uid") || !body["uid"].is_string() ||
        body["uid"].get<std::string>().empty())
      return {Outcome::Unavailable, {}, "the backend's answer carries no uid"};
    return {Outcome::Valid, body["uid"].get<std::string>(), {}};
  } catch (const std::exception& e) {
    return {Outcome::Unavailable, {}, std::string("cannot reach the backend: ") + e.what()};
  }
}

}  // namespace roomserver
