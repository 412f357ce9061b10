// The rules the game needs and nothing more: names and avatar addresses are
// readable by every signed-in player; a node is its owner's; a challenge may be
// written into a friend's node, and the answer and the battle start go only
// between the two players of the challenge the server has on record.
#include "backend/Rules.h"

namespace backend {

const std::string& Rules::DefaultText() {
  static const std::string text = R"json({
  "paths": {
    "UserAnonymousCount": {
      "read": ["anyone"],
      "write": [{"who": "anyone", "value": {"type": "integer", "min": 0, "max": 2147483647}}]
    },
    "$uid": {"read": ["owner"]},
    "$uid/UserName": {
      "read": ["signedIn"],
      "write": [{"who": "owner", "value": {"type": "string", "maxLength": 128}},
                {"who": "owner", "value": {"type": "null"}}]
    },
    "$uid/UserAvatarUri": {
      "read": ["signedIn"],
      "write": [{"who": "owner", "value": {"type": "string", "maxLength": 2048}},
                {"who": "owner", "value": {"type": "null"}}]
    },
    "$uid/UserFriends": {
      "read": ["owner"],
      "write": [{"who": "owner", "value": {"type": "object", "keys": "index", "maxMembers": 1000,
                                           "members": {"type": "string", "maxLength": 128}}},
                {"who": "owner", "value": {"type": "null"}}]
    },
    "$uid/UserFriends/$index": {
      "read": ["owner"],
      "write": [{"who": "owner", "value": {"type": "string", "maxLength": 128}},
                {"who": "owner", "value": {"type": "null"}}]
    },
    "$uid/Challenge": {
      "read": ["owner"],
      "write": [{"who": "owner", "value": {"type": "string", "oneOf": [""]}},
                {"who": "owner", "value": {"type": "null"}},
                {"who": "signedIn", "value": {"type": "string", "equals": "caller"}, "effect": "recordChallenge"},
                {"who": "challenger", "value": {"type": "string", "oneOf": [""]}}]
    },
    "$uid/ChallengeAccept": {
      "read": ["owner"],
      "write": [{"who": "owner", "value": {"type": "string", "oneOf": ["-1", ""]}},
                {"who": "owner", "value": {"type": "null"}},
                {"who": "challenged", "value": {"type": "string", "oneOf": ["1", "0"]}}]
    },
    "$uid/ChallengeStartBattle": {
      "read": ["owner"],
      "write": [{"who": "owner", "value": {"type": "string", "oneOf": [""]}},
                {"who": "owner", "value": {"type": "null"}},
                {"who": "challenger", "value": {"type": "string", "equals": "caller"}}]
    }
  }
}
)json";
  return text;
}

}  // namespace backend
