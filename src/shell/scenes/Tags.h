#pragma once
// Tags of scene objects that other parts look up by tag.
struct Tags {
  static constexpr const char* ProfileManager = "ProfileManager";
  static constexpr const char* RoundController = "RoundController";
  static constexpr const char* GameManager = "GameManager";
};
