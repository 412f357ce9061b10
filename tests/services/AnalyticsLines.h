#pragma once
// The analytics journal of a test's data folder, read back line by line.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/analytics/AnalyticsJournal.h"

namespace testing_support {

inline std::vector<nlohmann::json> AnalyticsLines(const std::string& name = "") {
  std::vector<nlohmann::json> out;
  std::ifstream in(AnalyticsJournal::Path());
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (name.empty() || j["name"] == name) out.push_back(j);
  }
  return out;
}

}  // namespace testing_support
