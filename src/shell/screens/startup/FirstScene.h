#pragma once
// The first scene's one job: begin loading "Loading".
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"

class FirstScene : public engine::Component {
 public:
  static constexpr const char* kLoadingScene = "Loading";
  void Start() override {
    if (!engine::SceneManager::LoadSceneAsync(kLoadingScene))
      engine::Application::Fail(engine::Format("the scene '{0}' could not be loaded", kLoadingScene));
  }
};
