// Avatar storage limits, messages to a user, leaderboards and the games-service
// identity.
#include "ServerTestSupport.h"

namespace server_test {
namespace {

class StorageTest : public BackendTest {};

// Only the eight signature bytes are real and the rest is filler, so an upload accepted with this
// body shows that the image is not decoded. A size below 8 would cut the signature short.
std::string Png(size_t size) {
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  bytes.resize(size, 'x');
  return bytes;
}

TEST_F(StorageTest, AvatarLimits) {
  Account a = SignUp("a@example.com"), b = SignUp("b@example.com");
  // The name ends in .jpg even for the PNG rows; the type is judged by the leading bytes, not by
  // the name.
  std::string own = "/v1/storage/usersAvatar/" + a.uid + ".jpg";
  std::string jpeg("\xFF\xD8\xFF\xE0rest", 8);
  // Row order matters: JPEG is the last upload to be accepted, and the read after the loop expects
  // exactly its bytes. A new row that succeeds below it would change that result.
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    std::string token;
    long status;
  } cases[] = {
      {"PNG of the largest size", own, Png(240746), a.idToken, 200},
      {"one byte more", own, Png(240747), a.idToken, 413},
      {"far beyond the body limit", own, Png(2 * 1024 * 1024), a.idToken, 413},
      {"JPEG", own, jpeg, a.idToken, 200},
      {"GIF", own, "GIF89a....", a.idToken, 415},
      {"empty", own, "", a.idToken, 415},
      {"someone else's file", "/v1/storage/usersAvatar/" + b.uid + ".jpg", Png(100), a.idToken, 403},
      {"signed out", own, Png(100), "", 401},
      {"another folder", "/v1/storage/other/" + a.uid + ".jpg", Png(100), a.idToken, 404},
      {"climbing out", "/v1/storage/usersAvatar/..%2F" + a.uid + ".jpg", Png(100), a.idToken, 400},
  };
  for (auto& c : cases) {
    Reply r = Call("PUT", Url(c.path), c.body, c.token, "application/octet-stream");
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.substr(0, 200);
  }
  // A client that waits for "100 Continue" before its body is not kept waiting.
  std::string asked = RawExchange(Port(), "PUT /v1/storage/usersAvatar/" + a.uid + ".jpg HTTP/1.1\r\nHost: x\r\n"
                                  "Authorization: Bearer " + a.idToken + "\r\nExpect: 100-continue\r\nContent-Length: " +
                                  std::to_string(jpeg.size()) + "\r\n\r\n", 1500);
  // The request promises 8 body bytes and sends none, so the interim answer has to come first. As
  // no body follows, the stored avatar is still the JPEG from the table.
  EXPECT_EQ(asked.rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << asked;
  // b reads a's picture: reading needs a signed-in account but not the owner's. Without a token it
  // is 401, and b's own file is 404 because the one attempt to write it was refused.
  Reply read = Call("GET", Url(own), "", b.idToken);
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.body, jpeg) << "the last accepted upload replaced the first";
  EXPECT_EQ(Call("GET", Url(own)).status, 401);
  EXPECT_EQ(Call("GET", Url("/v1/storage/usersAvatar/" + b.uid + ".jpg"), "", a.idToken).status, 404);
}

TEST_F(StorageTest, MessagesAreStoredAndStreamedToTheAddressee) {
  Account a = SignUp("a@example.com"), b = SignUp("b@example.com");
  Json push = {{"to", b.uid}, {"data", {{"Title", "test title"}, {"Body", "Test body"}}}};
  Reply sent = Call("POST", Url("/v1/messages"), push.dump(), a.idToken);
  ASSERT_EQ(sent.status, 200) << sent.body;
  EXPECT_EQ(Call("POST", Url("/v1/messages"), push.dump()).status, 401);
  // An unknown addressee is 404, while a known one with a number among the data values, here {"x":
  // 1}, is 400.
  EXPECT_EQ(Call("POST", Url("/v1/messages"), Json{{"to", "nobody"}, {"data", Json::object()}}.dump(), a.idToken).status,
            404);
  EXPECT_EQ(Call("POST", Url("/v1/messages"), Json{{"to", b.uid}, {"data", {{"x", 1}}}}.dump(), a.idToken).status, 400);

  // The stream of a message box starts with what is stored; read it raw.
  std::string raw = RawExchange(Port(), "GET /v1/messages/stream HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                                                    b.idToken + "\r\n\r\n", 300);
  EXPECT_NE(raw.find("text/event-stream"), std::string::npos) << raw;
  // Keys arrive sorted, so Body comes before Title although push lists Title first. The match ends
  // after the sender's uid, leaving later fields of the event open.
  EXPECT_NE(raw.find("event: message\ndata: {\"data\":{\"Body\":\"Test body\",\"Title\":\"test title\"},\"from\":\"" +
                     a.uid + "\""),
            std::string::npos)
      << raw;
}

TEST_F(StorageTest, BoardsKeepTheBestValueAndRankEveryone) {
  Account a = SignUp("a@example.com"), b = SignUp("b@example.com"), c = SignUp("c@example.com");
  // The value is pasted in as raw JSON text, so a call can send a fraction, a quoted number or an
  // integer too large for a signed type.
  auto post = [&](const Account& who, const std::string& board, const std::string& value) {
    return Call("POST", Url("/v1/leaderboards/" + board + "/scores"), "{\"value\":" + value + "}", who.idToken);
  };
  EXPECT_EQ(post(a, "topScore", "9000000000").json()["best"], 9000000000LL) << "values are 64-bit";
  EXPECT_EQ(post(a, "topScore", "10").json()["best"], 9000000000LL) << "a lower value keeps the best";
  EXPECT_EQ(post(b, "topScore", "500").status, 200);
  EXPECT_EQ(post(c, "topScore", "500").status, 200);
  EXPECT_EQ(post(c, "bossFight", "3").status, 200);
  EXPECT_EQ(post(a, "nosuchboard", "1").status, 404);
  EXPECT_EQ(post(a, "topScore", "1.5").status, 400);
  EXPECT_EQ(post(a, "topScore", "\"7\"").status, 400);
  // This is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. It has to be
  // refused, not wrapped round to -1.
  EXPECT_EQ(post(a, "topScore", "18446744073709551615").status, 400);

  ASSERT_EQ(Call("PUT", Url("/v1/games/player"), R"({"displayName":"Munchy","imageUrl":"https://img.example/m.png"})",
                 b.idToken).status, 200);
  // The board now holds a with 9000000000 and b and c with 500 each. With top=2 one of the tied
  // pair is cut off; which one is not checked, only that the second entry has rank 2. c's own
  // standing comes separately, so it is there even if c is the one left out.
  Json board = Call("GET", Url("/v1/leaderboards/topScore?top=2"), "", c.idToken).json();
  ASSERT_EQ(board["entries"].size(), 2u);
  EXPECT_EQ(board["entries"][0]["uid"], a.uid);
  EXPECT_EQ(board["entries"][0]["rank"], 1);
  EXPECT_EQ(board["entries"][1]["rank"], 2);
  EXPECT_EQ(board["own"], (Json{{"rank", 2}, {"value", 500}})) << "ties share a rank";
  Json full = Call("GET", Url("/v1/leaderboards/topScore"), "", b.idToken).json();
  // b is looked up by uid because its place relative to c, who has the same score, is not fixed by
  // this test. The name comes from the games profile that b saved above.
  for (auto& e : full["entries"]) {
    if (e["uid"] == b.uid) {
      EXPECT_EQ(e["playerName"], "Munchy");
    }
  }
  // a has posted nothing to this board, so its own standing is null, not a zero score.
  EXPECT_TRUE(Call("GET", Url("/v1/leaderboards/topLevel"), "", a.idToken).json()["own"].is_null());
  EXPECT_EQ(Call("GET", Url("/v1/leaderboards/topScore")).status, 401);

  Json me = Call("GET", Url("/v1/games/player"), "", b.idToken).json();
  EXPECT_EQ(me, (Json{{"displayName", "Munchy"}, {"imageUrl", "https://img.example/m.png"}}));
  // a never saved a profile; the address still reads as an empty string.
  EXPECT_EQ(Call("GET", Url("/v1/games/player"), "", a.idToken).json()["imageUrl"], "");
  EXPECT_EQ(Call("PUT", Url("/v1/games/player"), R"({"rank":1})", a.idToken).status, 400);
}

}  // namespace
}  // namespace server_test
