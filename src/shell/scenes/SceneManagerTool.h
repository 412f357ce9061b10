#pragma once
// Enters the network scene for the three online plays. It survives scene
// changes; a second one placed in a later scene destroys itself.
#include "foundation/SingleInstance.h"
#include "platform/Engine.h"

namespace ScreneTools {

class SceneManagerTool : public SingleInstance<SceneManagerTool, Second::DestroysItself, Survives::Yes> {
 public:
  // The registered tool; made on a new object "SceneManagerTool", kept across scenes, when there is none.
  static SceneManagerTool& Instance() { return FindOrMake("SceneManagerTool", true); }

  static constexpr const char* kNetworkScene = "NetworkScene";

  void PlayRandomMatch();
  void PlayBotMatch();
  void PlayFriendMatch();

  // Whether a play is waiting for the network scene or its match maker.
  bool loading() const { return loading_; }

 private:
  enum class Play { Random, Bot, Friend };
  // False while a play is loading already, and (with the no-connection popup shown) when no
  // online match can start now.
  bool CanPlay();
  engine::Routine LoadNetworkScene(Play play);
  bool loading_ = false;
};

}  // namespace ScreneTools
