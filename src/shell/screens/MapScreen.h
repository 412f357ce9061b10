#pragma once
// The level map as the player sees it, built on the map's object from the level
// catalogue and the layout "Map/MapLayout": the scrolling ground of the four
// places, the dotted path, a button per level with its chain, the walking cat,
// the back button and the gold with its video offer. A world-space canvas, so the
// cat's figure can stand on it.
#include <string>

#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"

class MapController;
class MapCat;

class MapScreen : public engine::Component {
 public:
  int sortingOrder = 70;
  float catScale = 0.55f;
  std::string weowClip = "sounds/meow.wav";

  engine::Ref<engine::ui::Text> goldText;
  engine::Ref<engine::ui::Button> backButton, videoButton;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  static void Describe(engine::Fields<MapScreen>& f) {
    f.Field("sortingOrder", &MapScreen::sortingOrder)
        .Field("catScale", &MapScreen::catScale)
        .Field("weowClip", &MapScreen::weowClip);
  }

 private:
  void Build(MapController& map);
  int _shownGold = -1;
};
