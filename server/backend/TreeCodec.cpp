/*
 * Converts tree values to leaf rows and back, and works out in memory what a write does to a
 * value. FlattenTree and AssembleTree are the two directions, and NormalizeTree runs one after the
 * other to get the form the tree keeps. RowChanges describes a write as rows to drop and add,
 * while ApplyWrite gives the same effect on a value already held, which Notify uses for its
 * listeners. ApplyWrite needs a normalized value, or its result would differ from one read back
 * from rows. The functions share no state.
 */
#include "backend/TreeCodec.h"

namespace backend {

// Recurses down to the scalars and appends to `out` without clearing it. With base "x",
// {"a":[5,null]} gives the single row ("x/a/0", "5").
void FlattenTree(const std::string& base, const Json& value, std::vector<std::pair<std::string, std::string>>& out) {
  auto join = [&](const std::string& key) { return base.empty() ? key : base + "/" + key; };
  if (value.is_object()) {
    for (auto& [key, child] : value.items()) FlattenTree(join(key), child, out);
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) FlattenTree(join(std::to_string(i)), value[i], out);
  } else if (!value.is_null()) {
    // The JSON text keeps a string's quotes, so "5" and 5 stay different when read back.
    out.emplace_back(base, value.dump());
  }
}

// `broken` is added to, not reset, so the caller sets its start. It also counts rows outside
// `base`, rows with an empty key and rows that clash with an earlier one.
Json AssembleTree(const std::string& base, const std::vector<std::pair<std::string, std::string>>& rows,
                  int& broken) {
  Json result;  // null
  for (auto& [path, text] : rows) {
    std::string error;
    auto scalar = ParseJson(text, 1, error);
    if (!scalar || scalar->is_structured() || scalar->is_null()) {
      ++broken;
      continue;
    }
    if (path == base) {
      if (result.is_null()) result = *scalar;  // a leaf and children never coexist; the leaf wins
      continue;
    }
    size_t skip = base.empty() ? 0 : base.size() + 1;
    if (path.size() <= skip || (!base.empty() && path.compare(0, base.size(), base) != 0)) {
      ++broken;
      continue;
    }
    // The base already holds a scalar, so rows below it are dropped without counting as broken.
    if (!result.is_null() && !result.is_object()) continue;
    Json* node = &result;
    std::string_view rest(path);
    rest.remove_prefix(skip);
    bool ok = true;
    while (true) {
      size_t slash = rest.find('/');
      std::string key(rest.substr(0, slash));
      if (key.empty()) {
        ok = false;
        break;
      }
      if (node->is_null()) *node = Json::object();
      if (!node->is_object()) {
        ok = false;
        break;
      }
      // A missing key is inserted as null, which the next round turns into an object or the last
      // segment fills with the scalar.
      Json& child = (*node)[key];
      if (slash == std::string_view::npos) {
        // Something is already here, from a repeated path or from rows below it; the earlier rows
        // stay.
        if (!child.is_null()) {
          ok = false;
          break;
        }
        child = *scalar;
        break;
      }
      node = &child;
      rest.remove_prefix(slash + 1);
    }
    if (!ok) ++broken;
  }
  return result;
}

TreeRowChanges RowChanges(const TreePath& path, const Json& value) {
  TreeRowChanges c;
  c.base = path.Text();
  FlattenTree(c.base, value, c.leaves);
  if (c.leaves.empty()) return c;  // a deletion below a scalar leaves the scalar be
  std::string prefix;
  // Stops before the last segment, which is `base` itself: "a/b/c" gives "a" and "a/b", and a path
  // of one segment or none gives nothing.
  for (size_t i = 0; i + 1 < path.segments.size(); ++i) {
    prefix += (i ? "/" : "") + path.segments[i];
    c.ancestors.push_back(prefix);
  }
  return c;
}

// For example, {"a":[7,null],"b":{}} becomes {"a":{"0":7}}.
Json NormalizeTree(const Json& value) {
  if (!value.is_structured()) return value;
  std::vector<std::pair<std::string, std::string>> leaves;
  FlattenTree("", value, leaves);
  int broken = 0;
  return AssembleTree("", leaves, broken);
}

namespace {
// Removes `node`'s member at path[at..] and any object left empty on the way.
bool Erase(Json& node, const std::vector<std::string>& path, size_t at) {
  if (!node.is_object()) return false;
  auto it = node.find(path[at]);
  if (it == node.end()) return false;
  if (at + 1 == path.size()) {
    node.erase(it);
    return true;
  }
  // Emptied objects are removed from the bottom up, and only where something was really erased.
  bool changed = Erase(*it, path, at + 1);
  if (changed && it->is_object() && it->empty()) node.erase(it);
  return changed;
}
}  // namespace

// The count of shared leading segments picks the case. Listening at "a/b/c" while "a/b" is set to
// {"c":5} shares 2, all of the written path, so the result is 5.
Json ApplyWrite(const TreePath& listened, const Json& before, const TreePath& written, const Json& value) {
  const auto& l = listened.segments;
  const auto& w = written.segments;
  size_t common = 0;
  while (common < l.size() && common < w.size() && l[common] == w[common]) ++common;
  if (common == w.size()) {
    // The write covers the listened path: its value is the written one, read down.
    const Json* node = &value;
    for (size_t i = w.size(); i < l.size(); ++i) {
      if (!node->is_object() || !node->contains(l[i])) return Json();
      node = &(*node)[l[i]];
    }
    return *node;
  }
  if (common < l.size()) return before;  // elsewhere
  // The write is below the listened path.
  std::vector<std::string> rel(w.begin() + long(l.size()), w.end());
  Json after = before;
  if (value.is_null()) {
    Erase(after, rel, 0);
    if (after.is_object() && after.empty()) after = Json();
    return after;
  }
  Json* node = &after;
  for (size_t i = 0; i + 1 < rel.size(); ++i) {
    // A scalar on the way gives way to an object, just as RowChanges lists ancestors whose scalars
    // must go.
    if (!node->is_object()) *node = Json::object();
    node = &(*node)[rel[i]];
  }
  if (!node->is_object()) *node = Json::object();
  (*node)[rel.back()] = value;
  return after;
}

}  // namespace backend
