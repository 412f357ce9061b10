/*
 * Collects the names under a shared lock, then sorts them because the map's own order is
 * unspecified.
 */
#include "platform/core/Instances.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace engine {

std::vector<std::string> Instances::Names() const {
  std::shared_lock lock(mutex_);
  std::vector<std::string> names;
  for (auto& [type, e] : entries_) {
    if (e.owned || e.component) names.emplace_back(e.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace engine
