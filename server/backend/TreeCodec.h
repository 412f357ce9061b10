#pragma once
// The tree is kept as leaves: one row per scalar, keyed by its full path. These
// turn a value into leaves and rows back into a value.
#include <string>
#include <utility>
#include <vector>

#include "backend/JsonInput.h"
#include "backend/TreePath.h"

namespace backend {

// Leaves of `value` below `base` ("" for the root): (path, scalar JSON text).
// Empty objects and nulls give no leaves.
void FlattenTree(const std::string& base, const Json& value, std::vector<std::pair<std::string, std::string>>& out);

// Rebuilds the value at `base` from leaf rows at or below it. A row whose text
// does not decode to a scalar is skipped and counted in `broken`.
Json AssembleTree(const std::string& base, const std::vector<std::pair<std::string, std::string>>& rows,
                  int& broken);

// A value as the tree keeps it: lists become objects keyed "0", "1", ...; nulls
// and empty objects vanish (an empty result is null).
Json NormalizeTree(const Json& value);

// The value at `listened` after `write`, given the value before; unchanged when
// the write is elsewhere. Follows the store's rules, so no read is needed.
Json ApplyWrite(const TreePath& listened, const Json& before, const TreePath& written, const Json& normalizedValue);

// What one write does to the rows: drop the subtree at `base` ("" the whole
// tree) and, when something is written, every scalar at an ancestor; then add
// the new leaves.
struct TreeRowChanges {
  std::string base;
  std::vector<std::string> ancestors;
  std::vector<std::pair<std::string, std::string>> leaves;
};
TreeRowChanges RowChanges(const TreePath& path, const Json& value);

}  // namespace backend
