/*
 * Loads the main scene and runs a coroutine that opens two popups through the game's own managers,
 * one second apart.
 */
#include "app/demos/PopupDemoScene.h"

#include "platform/Engine.h"
#include "platform/data/SceneManager.h"
#include "shell/scenes/SceneManagerTool.h"
#include "shell/screens/popups/NoInternetConnectionPopup.h"
#include "shell/screens/popups/PopupsManager.h"
#include "shell/ui/UiText.h"

using namespace engine;

namespace {
class PopupDemo : public Component {
 public:
  void Start() override { StartRoutine(Open()); }

 private:
  Routine Open() {
    co_await WaitForSeconds(1.0f);
    ScreneTools::SceneManagerTool::Instance().PlayRandomMatch();  // no multiplayer yet: the no-connection popup
    co_await WaitForSeconds(1.0f);
    // The first popup is dismissed through its own OK handler so the message can take its place;
    // if it isn't found, the message is still requested.
    if (auto* panel = Engine::Current().FindObjectOfType<NoInternetConnectionPopup>()) panel->OnClickOk();
    if (auto* popups = Popups::PopupsManager::Instance())
      popups->ShowMessagePopup(UiText("userDeclineRequest", "User decline you request"), nullptr);
  }
};
}  // namespace

void RegisterPopupDemoScene() {
  SceneRegistry::Register("popup-demo", [] {
    // Without the main scene there is nothing to open popups in, so the build fails.
    if (!SceneManager::BuildSceneFile("Main")) return false;
    GameObject::Create("PopupDemo")->AddComponent<PopupDemo>();
    return true;
  });
}
