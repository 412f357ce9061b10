// The room server asks the backend who a token belongs to.
#include <gtest/gtest.h>

#include "fixtures/FakeBackendVerify.h"
#include "server/rooms/HttpTokenVerifier.h"

namespace {

using roomserver::HttpTokenVerifier;
using Outcome = roomserver::TokenCheck::Outcome;

// Sends each token through the verifier to a fake backend on loopback and compares the outcome and
// user id with what that backend decides. Apart from the valid token, the expected user id is
// empty.
TEST(HttpTokenVerifierTest, TheBackendsAnswerDecides) {
  testing_support::FakeBackendVerify backend;
  HttpTokenVerifier verifier("127.0.0.1", std::to_string(backend.port()));
  struct Case {
    std::string token;
    Outcome outcome;
    std::string userId;
  };
  const Case cases[] = {
      {"token-alice", Outcome::Valid, "alice"},
      {"forged", Outcome::Invalid, ""},
      {"token-down", Outcome::Unavailable, ""},
      {"quote\" {}", Outcome::Invalid, ""},  // travels as JSON text, not as JSON
  };
  for (const Case& c : cases) {
    roomserver::TokenCheck check = verifier.Verify(c.token);
    EXPECT_EQ(check.outcome, c.outcome) << c.token << ": " << check.detail;
    EXPECT_EQ(check.userId, c.userId) << c.token;
  }
  // One request for each of the four cases: the token with quote and braces did reach the backend,
  // and the unavailable answer was not retried.
  EXPECT_EQ(backend.requests(), 4);
}

TEST(HttpTokenVerifierTest, NoBackendMeansTokensCannotBeChecked) {
  uint16_t closedPort;
  {
    // The backend lives only inside this block. Its port was in use a moment ago, so it is a real
    // number on which nothing should answer afterwards.
    testing_support::FakeBackendVerify gone;
    closedPort = gone.port();
  }
  HttpTokenVerifier verifier("127.0.0.1", std::to_string(closedPort), std::chrono::milliseconds(500));
  roomserver::TokenCheck check = verifier.Verify("token-alice");
  EXPECT_EQ(check.outcome, Outcome::Unavailable);
  // The outcome alone would not tell this from "token-down", where a backend is reached. The
  // detail text does.
  EXPECT_NE(check.detail.find("cannot reach the backend"), std::string::npos) << check.detail;
}

TEST(HttpTokenVerifierTest, TheBackendAddressMustBeHostAndPort) {
  struct Case {
    std::string url;
    bool ok;
    std::string host, port;
  };
  // Without a port, 80 is filled in and a lone closing slash is dropped; a longer path is refused.
  const Case cases[] = {
      {"http://127.0.0.1:8080", true, "127.0.0.1", "8080"},
      {"http://backend/", true, "backend", "80"},
      {"https://backend:443", false, "", ""},
      {"http://backend:80/v1", false, "", ""},
      {"http://:80", false, "", ""},
      {"http://backend:eighty", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string host, port, error;
    EXPECT_EQ(HttpTokenVerifier::ParseBaseUrl(c.url, host, port, &error), c.ok) << c.url;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    } else {
      EXPECT_FALSE(error.empty()) << c.url;
    }
  }
}

}  // namespace
