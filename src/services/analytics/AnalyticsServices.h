#pragma once
// The two outside analytics services the game reports to: the engine's service
// takes a custom event (a name and named parameters), the analytics package a
// design event (a name and an optional number).
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using AnalyticsValue = std::variant<bool, int, float, std::string>;
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

class CustomEventService {
 public:
  virtual ~CustomEventService() = default;
  virtual void CustomEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
};

class DesignEventService {
 public:
  virtual ~DesignEventService() = default;
  virtual void Initialize() = 0;
  virtual void NewDesignEvent(const std::string& name, std::optional<float> value) = 0;
};
