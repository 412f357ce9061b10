#pragma once
// The analytics services this game ships: every event of both becomes one JSON
// line in "analytics.jsonl" in the data folder:
//   {"service":"custom","name":"shopClick","parameters":{"shopClick":12.5},"value":null,"time":"..."}
// Reporting never fails the game: a folder that must not be written (another game
// holds it) keeps nothing and says so once; a failed write is logged once until
// writing works again.
#include <string>

#include "services/analytics/AnalyticsServices.h"

class AnalyticsJournal final : public CustomEventService, public DesignEventService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr const char* kCustomService = "custom";
  static constexpr const char* kDesignService = "design";

  void CustomEvent(const std::string& name, const AnalyticsParameters& parameters) override;
  void Initialize() override {}
  void NewDesignEvent(const std::string& name, std::optional<float> value) override;

  // The file of the current data folder.
  static std::string Path();

 private:
  void Append(const std::string& line);
  bool toldReadOnly_ = false;
  bool failing_ = false;
};
