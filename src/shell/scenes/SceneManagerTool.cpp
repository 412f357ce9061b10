/*
 * Takes an online play from the request to the match maker of the network scene. Each play method
 * asks CanPlay and then starts LoadNetworkScene, which loads the scene, waits until a match maker
 * is registered and hands it the kind of play. loading_ stays set during that wait and turns
 * further requests away.
 */
#include "shell/scenes/SceneManagerTool.h"

#include "multiplayer/MatchMaker.h"
#include "online/account/AccountSession.h"
#include "platform/data/SceneManager.h"
#include "platform/device/Device.h"
#include "shell/scenes/ShellEvents.h"

using namespace engine;

namespace ScreneTools {

bool SceneManagerTool::CanPlay() {
  // Refused without the popup, since the earlier play is still on its way.
  if (loading_) return false;  // one play at a time
  if (Device::isNetworkReachable() && Provided<OnlinePlay>::Get().CanPlayOnline() &&
      SceneManager::Exists(kNetworkScene))
    return true;
  Log::Info("No Internet Connection!");
  ShellEvents::Of().showNoInternetConnection.Raise();
  return false;
}

void SceneManagerTool::PlayRandomMatch() {
  if (!CanPlay()) return;
  // Comes after the check, so a refused play leaves the listening as it was. PlayFriendMatch does
  // not stop it.
  Provided<AccountSession>::Get().StopChallengeEventListening();
  StartRoutine(LoadNetworkScene(Play::Random));
}

void SceneManagerTool::PlayBotMatch() {
  if (!CanPlay()) return;
  Provided<AccountSession>::Get().StopChallengeEventListening();
  StartRoutine(LoadNetworkScene(Play::Bot));
}

void SceneManagerTool::PlayFriendMatch() {
  if (!CanPlay()) return;
  StartRoutine(LoadNetworkScene(Play::Friend));
}

Routine SceneManagerTool::LoadNetworkScene(Play play) {
  loading_ = true;
  std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync(kNetworkScene);
  if (!load) {
    // Without this reset a load that could not start would block every later play.
    loading_ = false;
    co_return;
  }
  while (!load->isDone()) co_await WaitForEndOfFrame();
  while (!Provided<MatchMaker>::Find()) co_await WaitForEndOfFrame();
  loading_ = false;
  MatchMaker& maker = *Provided<MatchMaker>::Find();
  switch (play) {
    case Play::Random: maker.StartRandomMatch(); break;
    case Play::Bot: maker.StartBotMatch(); break;
    case Play::Friend: maker.ShowFriendChallangeView(); break;
  }
}

}  // namespace ScreneTools
