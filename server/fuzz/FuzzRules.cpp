// A rules file, read and, when it reads, asked about a few paths and values.
#include <cstdint>

#include "backend/Rules.h"

// Each input is parsed as a rules text. One that parses is then put through every pairing of the
// listed paths, callers and values below.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto rules = backend::Rules::Parse(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!rules) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  backend::Caller owner{true, "u1"}, other{true, "u2"}, nobody;
  // Answers yes only when its first argument is "u2", so both outcomes of this lookup can turn up.
  auto pending = [](const std::string& a, const std::string&) { return a == "u2"; };
  for (const char* text : {"UserAnonymousCount", "u1", "u1/UserName", "u1/UserFriends", "u1/UserFriends/0",
                           "u1/Challenge", "u1/ChallengeAccept", "a/b/c/d"}) {
    backend::TreePath path = *backend::ParseTreePath(text, error);
    for (auto* caller : {&owner, &other, &nobody}) {
      // The verdicts of both checks are dropped: the input decides what is allowed, so no
      // particular answer can be expected.
      rules->CanRead(path, *caller);
      for (const backend::Json& value : {backend::Json("u2"), backend::Json(5), backend::Json(),
                                         backend::Json{{"0", "x"}}, backend::Json(-1)})
        rules->CheckWrite(path, value, *caller, pending);
    }
  }
  return 0;
}
