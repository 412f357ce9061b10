#pragma once
// Declarative access rules of the realtime tree, read from a JSON file:
//   {"paths": {"$uid/UserName": {"read": ["signedIn"],
//                                 "write": [{"who": "owner", "value": {"type": "string", "maxLength": 64}}]}}}
// A pattern segment "$uid" matches any segment and names its owner, "$index" only
// a list index ("0", "1", ...), any other "$name" any segment. The rule with the
// most literal segments wins. Who: "anyone", "signedIn", "owner", "challenger"
// (the caller's pending challenge is to the owner) and "challenged" (the owner's
// pending challenge is to the caller). A clause's "effect": "recordChallenge"
// makes the write the caller's pending challenge to the owner.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/JsonInput.h"
#include "backend/TreePath.h"

namespace backend {

struct Caller {
  bool signedIn = false;
  std::string uid;
};

// Whether `challenger` has a live challenge written to `challenged`.
using PendingChallenge = std::function<bool(const std::string& challenger, const std::string& challenged)>;

struct WriteVerdict {
  bool allowed = false;
  std::string reason;  // why not, for the log and the answer
  bool recordsChallenge = false;
  std::string owner;  // the "$uid" of the path, when there is one
};

class Rules {
 public:
  // nullopt with `error` set ("rules: paths/$uid/write/0/who: unknown \"friend\"").
  static std::optional<Rules> Parse(const std::string& text, std::string& error);
  static const std::string& DefaultText();

  bool CanRead(const TreePath& path, const Caller& caller) const;
  WriteVerdict CheckWrite(const TreePath& path, const Json& value, const Caller& caller,
                          const PendingChallenge& pending) const;

  struct ValueSpec;
  struct Clause;
  struct PathRule;

  Rules();
  ~Rules();
  Rules(Rules&&) noexcept;
  Rules& operator=(Rules&&) noexcept;
  Rules(const Rules&) = delete;

 private:
  const PathRule* Match(const TreePath& path, std::string& owner) const;
  std::vector<std::unique_ptr<PathRule>> rules_;
};

}  // namespace backend
