#include "backend/TreeCodec.h"

namespace backend {

void FlattenTree(const std::string& base, const Json& value, std::vector<std::pair<std::string, std::string>>& out) {
  auto join = [&](const std::string& key) { return base.empty() ? key : base + "/" + key; };
  if (value.is_object()) {
    for (auto& [key, child] : value.items()) FlattenTree(join(key), child, out);
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) FlattenTree(join(std::to_string(i)), value[i], out);
  } else if (!value.is_null()) {
    out.emplace_back(base, value.dump());
  }
}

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
      Json& child = (*node)[key];
      if (slash == std::string_view::npos) {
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
  std::string prefix;
  for (size_t i = 0; i + 1 < path.segments.size(); ++i) {
    prefix += (i ? "/" : "") + path.segments[i];
    c.ancestors.push_back(prefix);
  }
  FlattenTree(c.base, value, c.leaves);
  return c;
}

}  // namespace backend
