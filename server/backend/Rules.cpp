/*
 * Decides who may read or write a path in the tree, and which values may be written there. Parse
 * turns the JSON rules text into PathRules, each a pattern with a list of readers and a list of
 * write clauses, and gives up at the first mistake. CanRead and CheckWrite both let Match pick a
 * single rule for the path, which also yields the owner's id from its $uid segment. Admits then
 * tests the caller against that owner, and for writes Fits tests the value against the clause.
 * What no rule grants is refused.
 */
#include "backend/Rules.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace backend {

// The last three are relative to the owner, the path segment that stood at $uid, so on a path
// whose rule has no $uid they admit nobody.
enum class Who { Anyone, SignedIn, Owner, Challenger, Challenged };

// What a written value must look like. Fits looks only at the fields that belong to `type`: a
// `min` on a string spec is accepted by the parser but has no effect.
struct Rules::ValueSpec {
  enum class Type { String, Integer, Null, Object } type = Type::String;
  size_t maxLength = 256;
  std::vector<std::string> oneOf;  // strings only; empty: any
  bool equalsCaller = false;
  int64_t min = std::numeric_limits<int64_t>::min();
  int64_t max = std::numeric_limits<int64_t>::max();
  bool indexKeys = false;
  // With the default of 0 an object spec admits only {}, so a rule for filled objects has to set
  // this.
  size_t maxMembers = 0;
  // One spec shared by every member's value, whatever its name. It is held by pointer because a
  // struct cannot contain itself; ReadValue makes sure it is set for Object.
  std::unique_ptr<ValueSpec> members;
};

// One way a write can be allowed: the caller must be `who` and the value must fit.
// `recordsChallenge` is only passed on in the verdict; nothing here does the recording.
struct Rules::Clause {
  Who who = Who::Owner;
  ValueSpec value;
  bool recordsChallenge = false;
};

struct Rules::PathRule {
  std::vector<std::string> pattern;
  // Number of segments without a leading '$', which Match uses to rank rules: "games/$uid/state"
  // has 2.
  int literals = 0;
  std::vector<Who> read;
  std::vector<Clause> write;
};

// These are defaulted here, where PathRule is complete, because destroying the unique_ptrs in
// rules_ needs the full type.
Rules::Rules() = default;
Rules::~Rules() = default;
Rules::Rules(Rules&&) noexcept = default;
Rules& Rules::operator=(Rules&&) noexcept = default;

namespace {

// Accepts plain decimal without leading zeros: "0" and "42" pass, "07" and "" do not. Nine digits
// at most keeps the number at 999999999 or below, within a 32-bit int.
bool IsIndex(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  if (s.size() > 1 && s[0] == '0') return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Reads one part of the file; on failure fills `error` with where and why.
struct Reader {
  // Refers to the string Parse was given, so a failure at any nesting depth reaches its caller
  // directly.
  std::string& error;
  // Returns false so that a check can report and leave in one statement.
  bool Fail(const std::string& where, const std::string& why) {
    error = "rules: " + where + ": " + why;
    return false;
  }
  bool Members(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    std::string why;
    return OnlyMembers(j, allowed, why) || Fail(where, why);
  }
  bool ReadWho(const Json& j, const std::string& where, Who& who) {
    static const std::pair<const char*, Who> names[] = {{"anyone", Who::Anyone},
                                                        {"signedIn", Who::SignedIn},
                                                        {"owner", Who::Owner},
                                                        {"challenger", Who::Challenger},
                                                        {"challenged", Who::Challenged}};
    if (!j.is_string()) return Fail(where, "expected a string");
    for (auto& [name, w] : names) {
      if (j.get<std::string>() == name) {
        who = w;
        return true;
      }
    }
    return Fail(where, "unknown \"" + j.get<std::string>().substr(0, 32) + "\"");
  }
  bool ReadCount(const Json& j, const std::string& where, int64_t& out) {
    if (!j.is_number_integer()) return Fail(where, "expected a whole number");
    out = j.get<int64_t>();
    return true;
  }
  // Fills `v` over its defaults, so absent keys keep the values from ValueSpec. A clause's value
  // starts at depth 0 and each "members" adds 1; depths 1 and 2 are read, 3 is refused.
  bool ReadValue(const Json& j, const std::string& where, Rules::ValueSpec& v, int depth) {
    using T = Rules::ValueSpec::Type;
    if (depth > 2) return Fail(where, "value specs nest at most twice");
    // A new key has to be added to this list as well as read below, or files that use it are
    // refused.
    if (!Members(j, where, {"type", "maxLength", "oneOf", "equals", "min", "max", "keys", "maxMembers", "members"}))
      return false;
    if (!j.contains("type") || !j["type"].is_string()) return Fail(where + "/type", "expected a string");
    std::string type = j["type"];
    if (type == "string") v.type = T::String;
    else if (type == "integer") v.type = T::Integer;
    else if (type == "null") v.type = T::Null;
    else if (type == "object") v.type = T::Object;
    else return Fail(where + "/type", "unknown \"" + type.substr(0, 32) + "\"");
    int64_t n = 0;
    if (j.contains("maxLength")) {
      if (!ReadCount(j["maxLength"], where + "/maxLength", n)) return false;
      if (n < 0 || n > 65536) return Fail(where + "/maxLength", "out of range");
      v.maxLength = size_t(n);
    }
    if (j.contains("oneOf")) {
      if (!j["oneOf"].is_array()) return Fail(where + "/oneOf", "expected a list");
      for (auto& s : j["oneOf"]) {
        if (!s.is_string()) return Fail(where + "/oneOf", "expected strings");
        v.oneOf.push_back(s);
      }
    }
    if (j.contains("equals")) {
      if (j["equals"] != "caller") return Fail(where + "/equals", "only \"caller\" is known");
      v.equalsCaller = true;
    }
    if (j.contains("min") && !ReadCount(j["min"], where + "/min", v.min)) return false;
    if (j.contains("max") && !ReadCount(j["max"], where + "/max", v.max)) return false;
    if (j.contains("keys")) {
      if (j["keys"] != "index") return Fail(where + "/keys", "only \"index\" is known");
      v.indexKeys = true;
    }
    if (j.contains("maxMembers")) {
      if (!ReadCount(j["maxMembers"], where + "/maxMembers", n)) return false;
      if (n < 0 || n > 100000) return Fail(where + "/maxMembers", "out of range");
      v.maxMembers = size_t(n);
    }
    if (j.contains("members")) {
      v.members = std::make_unique<Rules::ValueSpec>();
      if (!ReadValue(j["members"], where + "/members", *v.members, depth + 1)) return false;
    }
    // Fits dereferences `members` for every object without checking it and relies on this.
    if (v.type == T::Object && !v.members) return Fail(where, "an object needs \"members\"");
    return true;
  }
};

}  // namespace

// All or nothing: the first mistake returns nullopt with `error` set, and no partly read rules get
// out.
std::optional<Rules> Rules::Parse(const std::string& text, std::string& error) {
  std::string why;
  auto doc = ParseJson(text, 8, why);
  if (!doc) {
    error = "rules: " + why;
    return std::nullopt;
  }
  Reader r{error};
  if (!r.Members(*doc, "(top)", {"paths"})) return std::nullopt;
  if (!doc->contains("paths") || !(*doc)["paths"].is_object()) {
    r.Fail("paths", "expected an object");
    return std::nullopt;
  }
  Rules rules;
  for (auto& [pattern, body] : (*doc)["paths"].items()) {
    std::string where = "paths/" + pattern.substr(0, 64);
    auto rule = std::make_unique<PathRule>();
    std::string_view rest(pattern);
    if (rest.empty()) {
      r.Fail(where, "empty pattern");
      return std::nullopt;
    }
    // Takes one segment per turn and stops after the one with no slash behind it. For
    // "games/$uid/state" that gives three segments, two of them literal.
    while (true) {
      size_t slash = rest.find('/');
      std::string seg(rest.substr(0, slash));
      std::string segError;
      // A lone "$" is not a wildcard but goes on to the literal branch. Match uses the same size
      // test, and the two must agree.
      if (seg.size() > 1 && seg[0] == '$') {
        if (!ValidSegment(seg.substr(1), segError)) {
          r.Fail(where, segError);
          return std::nullopt;
        }
      } else if (!ValidSegment(seg, segError)) {
        r.Fail(where, segError);
        return std::nullopt;
      } else {
        ++rule->literals;
      }
      rule->pattern.push_back(seg);
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
    if (!r.Members(body, where, {"read", "write"})) return std::nullopt;
    if (body.contains("read")) {
      if (!body["read"].is_array()) {
        r.Fail(where + "/read", "expected a list");
        return std::nullopt;
      }
      for (size_t i = 0; i < body["read"].size(); ++i) {
        Who who;
        if (!r.ReadWho(body["read"][i], where + "/read/" + std::to_string(i), who)) return std::nullopt;
        rule->read.push_back(who);
      }
    }
    if (body.contains("write")) {
      if (!body["write"].is_array()) {
        r.Fail(where + "/write", "expected a list");
        return std::nullopt;
      }
      for (size_t i = 0; i < body["write"].size(); ++i) {
        const Json& c = body["write"][i];
        std::string cw = where + "/write/" + std::to_string(i);
        if (!r.Members(c, cw, {"who", "value", "effect"})) return std::nullopt;
        Clause clause;
        if (!c.contains("who") || !r.ReadWho(c["who"], cw + "/who", clause.who)) {
          // Tells two failures apart: ReadWho has already written its own message, while an absent
          // "who" skips it and leaves `error` empty. This needs `error` to be empty when Parse is
          // called.
          if (error.empty()) r.Fail(cw + "/who", "missing");
          return std::nullopt;
        }
        if (!c.contains("value")) {
          r.Fail(cw + "/value", "missing");
          return std::nullopt;
        }
        if (!r.ReadValue(c["value"], cw + "/value", clause.value, 0)) return std::nullopt;
        if (c.contains("effect")) {
          if (c["effect"] != "recordChallenge") {
            r.Fail(cw + "/effect", "only \"recordChallenge\" is known");
            return std::nullopt;
          }
          clause.recordsChallenge = true;
        }
        rule->write.push_back(std::move(clause));
      }
    }
    rules.rules_.push_back(std::move(rule));
  }
  return rules;
}

// Picks the matching rule of the same length with the most literal segments. For "users/ann",
// "users/$uid" (1 literal) beats "$a/$b" (0). `owner` is taken from the winner, so it becomes
// empty if that rule has no $uid, and stays untouched if nothing matches.
const Rules::PathRule* Rules::Match(const TreePath& path, std::string& owner) const {
  const PathRule* best = nullptr;
  for (auto& rule : rules_) {
    if (rule->pattern.size() != path.segments.size()) continue;
    // A tie cannot replace the current best, so among equals the one earlier in rules_ wins.
    if (best && rule->literals <= best->literals) continue;
    std::string uid;
    bool ok = true;
    for (size_t i = 0; i < rule->pattern.size() && ok; ++i) {
      const std::string& p = rule->pattern[i];
      const std::string& s = path.segments[i];
      if (p.size() > 1 && p[0] == '$') {
        // Only $index and $uid have a meaning of their own; any other $name matches whatever
        // segment stands there.
        if (p == "$index") ok = IsIndex(s);
        if (p == "$uid") uid = s;
      } else {
        ok = p == s;
      }
    }
    if (ok) {
      best = rule.get();
      owner = uid;
    }
  }
  return best;
}

namespace {

// `pending` takes the challenger first and the challenged second, which is why the two cases swap
// its arguments. An empty `pending` admits neither.
bool Admits(Who who, const Caller& caller, const std::string& owner, const PendingChallenge& pending) {
  switch (who) {
    case Who::Anyone: return true;
    case Who::SignedIn: return caller.signedIn;
    case Who::Owner: return caller.signedIn && !owner.empty() && caller.uid == owner;
    case Who::Challenger:
      return caller.signedIn && !owner.empty() && caller.uid != owner && pending && pending(caller.uid, owner);
    case Who::Challenged:
      return caller.signedIn && !owner.empty() && caller.uid != owner && pending && pending(owner, caller.uid);
  }
  return false;
}

// Checks stop at the first one that fails, and `why` names it. Null fits only a Null spec, so a
// path that allows both setting and deleting needs a clause for each.
bool Fits(const Rules::ValueSpec& v, const Json& value, const Caller& caller, std::string& why) {
  using T = Rules::ValueSpec::Type;
  switch (v.type) {
    case T::Null:
      if (value.is_null()) return true;
      why = "expected a deletion";
      return false;
    case T::Integer: {
      if (!value.is_number_integer()) {
        why = "expected a whole number";
        return false;
      }
      // Has to come before get<int64_t>(): 9223372036854775808 (2^63) would turn into the lowest
      // negative number and pass a spec that sets no `min`.
      bool inRange = !(value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX));
      if (inRange) inRange = value.get<int64_t>() >= v.min && value.get<int64_t>() <= v.max;
      if (!inRange) why = "number out of range";
      return inRange;
    }
    case T::String: {
      if (!value.is_string()) {
        why = "expected a string";
        return false;
      }
      const std::string& s = value.get_ref<const std::string&>();
      if (s.size() > v.maxLength) {
        why = "string longer than " + std::to_string(v.maxLength);
        return false;
      }
      if (v.equalsCaller && s != caller.uid) {
        why = "value must be the caller's own id";
        return false;
      }
      if (!v.oneOf.empty() && std::find(v.oneOf.begin(), v.oneOf.end(), s) == v.oneOf.end()) {
        why = "value not allowed here";
        return false;
      }
      return true;
    }
    case T::Object: {
      if (!value.is_object()) {
        why = "expected an object";
        return false;
      }
      if (value.size() > v.maxMembers) {
        why = "more than " + std::to_string(v.maxMembers) + " members";
        return false;
      }
      for (auto& [key, member] : value.items()) {
        // Only the form of each name is checked, not that the list has no gaps: {"0": ..., "5":
        // ...} passes, "01" is refused.
        if (v.indexKeys && !IsIndex(key)) {
          why = "member names must be list indices";
          return false;
        }
        // A nested failure passes its reason up unchanged, without the name of the member.
        if (!Fits(*v.members, member, caller, why)) return false;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

bool Rules::CanRead(const TreePath& path, const Caller& caller) const {
  std::string owner;
  const PathRule* rule = Match(path, owner);
  if (!rule) return false;
  for (Who who : rule->read) {
    // No challenge lookup is handed over, so "challenger" and "challenged" in a read list never
    // admit anyone.
    if (Admits(who, caller, owner, nullptr)) return true;
  }
  return false;
}

// Tries the clauses in file order, and the first that admits the caller and fits the value settles
// the verdict, including its recordsChallenge. Clause order therefore matters where two clauses
// accept the same value. The owner is filled in for refusals too, as soon as a rule matches.
WriteVerdict Rules::CheckWrite(const TreePath& path, const Json& value, const Caller& caller,
                               const PendingChallenge& pending) const {
  WriteVerdict verdict;
  const PathRule* rule = Match(path, verdict.owner);
  if (!rule || rule->write.empty()) {
    verdict.reason = "no rule lets anyone write here";
    return verdict;
  }
  const std::string notAllowed = "not allowed for this caller";
  std::string lastWhy = notAllowed;
  for (auto& clause : rule->write) {
    // A clause for other callers leaves the reason alone, so someone whom no clause admits hears
    // "not allowed for this caller" and nothing about the value.
    if (!Admits(clause.who, caller, verdict.owner, pending)) continue;
    if (clause.recordsChallenge && caller.uid == verdict.owner) continue;  // nobody challenges themselves
    std::string why;
    if (Fits(clause.value, value, caller, why)) {
      verdict.allowed = true;
      verdict.recordsChallenge = clause.recordsChallenge;
      verdict.reason.clear();
      return verdict;
    }
    // If an admitting clause fails with "expected a deletion" and a later one with "number out of
    // range", the caller is told the former.
    if (lastWhy == notAllowed) lastWhy = why;  // the first clause that admits the caller says why
  }
  verdict.reason = lastWhy;
  return verdict;
}

}  // namespace backend
