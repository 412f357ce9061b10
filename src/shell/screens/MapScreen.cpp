/*
 * Builds the whole level map in code from the level list and a MapLayout, then hands its parts to
 * the MapController on the same object. Awake runs Build once and deactivates the object. Build
 * lays the ground, signs, path, cat and level buttons into a scrolling content, in that order
 * because later elements draw over earlier ones. Home, gold and video stay outside the content.
 * After that the screen's own work is only to keep the gold figure current; button presses go to
 * the controller.
 */
#include "shell/screens/MapScreen.h"

#include <algorithm>
#include <cmath>

#include "gameplay/catalogue/DataManager.h"
#include "gameplay/level/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Resources.h"
#include "services/localisation/Texts.h"
#include "shell/map/MapButton.h"
#include "shell/map/MapCat.h"
#include "shell/map/MapController.h"
#include "shell/map/MapLayout.h"
#include "shell/player/Player.h"
#include "shell/screens/ShellScreenKit.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr Vector2 kScreen{1080, 1920};
constexpr Vector2 kButtonSize{200, 200};
constexpr float kDotStep = 44;

// Anchors an element at its parent's left middle, so its position counts from the left edge.
RectTransform* FromLeft(Component& element, Vector2 at) {
  auto* rt = element.GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0.5f};
  rt->anchoredPosition = at;
  return rt;
}

// Made for scenery: it takes no touches, so they reach the scroll view behind. The position is set
// by FromLeft, after creation, because it counts from the left edge.
Image* Picture(Transform& parent, const std::string& name, const std::string& svg, Vector2 at, Vector2 size) {
  Image* image = CreatePicture(parent, name, svg, {0, 0}, size);
  image->raycastTarget = false;
  FromLeft(*image, at);
  return image;
}

const std::vector<LevelData>& Levels() {
  // The running game's list comes first. The catalogue serves when there is no GameManager or its
  // list is empty.
  if (GameManager* gm = GameManager::Instance(); gm && !gm->levels.empty()) return gm->levels;
  return DataManager::Instance().LevelData();
}
}  // namespace

void MapScreen::Awake() {
  MapController* map = GetComponent<MapController>();
  // Build stores its results in the controller, so without one nothing is built and the object is
  // left as it is.
  if (!map) {
    Log::Error("The map's screen needs the MapController on its object");
    return;
  }
  map->mapPanel = &gameObject();
  Build(*map);
  gameObject().SetActive(false);
}

void MapScreen::Build(MapController& map) {
  auto layout = Resources::Load<MapLayout>(MapLayout::kPath);
  // Used when the layout resource cannot be loaded. It is a local of Build because `lay` may refer
  // to it until the end.
  MapLayout fallback;
  const MapLayout& lay = layout ? *layout : fallback;
  std::vector<MapPlace> places = MapLayout::Places(Levels());
  int levels = int(places.size());
  int wayPoints = MapLayout::WayPointCount(places);

  Canvas* canvas = CreateWorldCanvas("MapCanvas", kScreen);
  canvas->sortingOrder = sortingOrder;
  canvas->transform().SetParent(&transform(), false);
  Transform& root = canvas->transform();

  // The scroll view covers the screen; it is the mask too.
  ScrollRect* scroll = CreateScrollView(root, "MapScroll", {0, 0}, kScreen, lay.ContentWidth(wayPoints));
  scroll->GetComponent<Image>()->color = Color::Hex(0xFFF3DD);
  scroll->GetComponent<Image>()->cornerRadius = 0;
  map.chatScrollRect = scroll;
  map._chatScrollRectTransform = scroll->GetComponent<RectTransform>();
  map._chatScrollRectMaskTransform = scroll->GetComponent<RectTransform>();
  Transform& content = scroll->content()->transform();

  // Ground: a tile of its place under every waypoint, the margins in the first and last place's look;
  // a place's sign where its first waypoint lies.
  std::vector<Vector2> path = lay.WayPoints(wayPoints);
  Countries shown = Countries::Boss;
  // A tile reaches half a spacing to each side of its waypoint, and `edge` is what remains of the
  // margin. With a spacing of 200 and a margin of 300, half is 100 and edge is 200. A margin
  // smaller than half a spacing gives 0, not a negative width.
  float half = lay.wayPointSpacing * 0.5f;
  float edge = std::max(0.0f, lay.margin - half);  // the margin left of the first tile and right of the last
  for (int i = 0; i < wayPoints; ++i) {
    Countries place = CountryOfWayPoint(i);
    const MapRegion& region = lay.RegionOf(place);
    float x = lay.WayPointAt(i).x;
    // The 2 extra units make neighbouring tiles overlap, so no gap shows between them. The aspect
    // is not preserved because the tile has to fill the full height.
    Picture(content, "Ground", region.tile, {x, 0}, {lay.wayPointSpacing + 2, kScreen.y})->preserveAspect = false;
    if (i == 0) Picture(content, "Ground", region.tile, {edge * 0.5f, 0}, {edge + 2, kScreen.y})->preserveAspect = false;
    if (i == wayPoints - 1) {
      Picture(content, "Ground", region.tile, {x + half + edge * 0.5f, 0}, {edge + 2, kScreen.y})->preserveAspect = false;
    }
  }
  // The signs get a pass of their own after all the ground, or the next tile would cover part of
  // them. A sign is made only where the place differs from the waypoint before.
  for (int i = 0; i < wayPoints; ++i) {
    Countries place = CountryOfWayPoint(i);
    const MapRegion& region = lay.RegionOf(place);
    if (place == shown) continue;
    shown = place;
    if (region.title.empty()) continue;
    Image* sign = Picture(content, "Sign", "art/map/sign.svg", {lay.WayPointAt(i).x + 150, 640}, {300, 150});
    shellscreens::Outlined(sign->transform(), "Title", Texts::Of(region.title), 44, {0, 10}, {260, 80});
  }

  // The dotted path through every waypoint.
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    Vector2 a = path[i], b = path[i + 1];
    float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    // A stretch 220 long gets 5 dots, at 0, 44, 88, 132 and 176. Its end is left to the next
    // stretch, so no dot is doubled at a waypoint. Stretches shorter than one step still get one
    // dot.
    int dots = std::max(1, int(length / kDotStep));
    for (int d = 0; d < dots; ++d) Picture(content, "PathDot", "art/map/path_dot.svg", a + (b - a) * (float(d) / dots), {26, 26});
  }

  // The cat's rectangle on the map and its figure in the world.
  GameObject* catRect = CreateElement(content, "MapCatRect", {0, 0}, {150, 210});
  RectTransform* catRt = FromLeft(*catRect->GetComponent<RectTransform>(), path.empty() ? Vector2{} : path[0]);
  // The figure hangs on the screen's object, not on the scrolling content, so scrolling does not
  // move it by itself. Only the rectangle above scrolls with the map.
  GameObject* figure = GameObject::Create("MapCatFigure", &transform());
  figure->transform().SetLocalScale({catScale, catScale, 1});
  auto* skeleton = figure->AddComponent<SkeletonAnimation>();
  skeleton->Load("animations/cat/figure.json");
  // Above the canvas's own order, so the cat is drawn over the map.
  skeleton->SetSortingOrder(sortingOrder + 5);
  auto* weow = figure->AddComponent<AudioSource>();
  weow->SetClip(weowClip);
  MapCat* cat = figure->AddComponent<MapCat>();
  cat->catSkeletonAnimation = skeleton;
  cat->weowSource = weow;
  cat->mapController = &map;
  cat->rt = catRt;
  // The figure's waypoints are the path's divided by 100: {540, 120} becomes {5.4, 1.2}.
  for (Vector2 p : path) cat->wayPoints.push_back(p / 100.0f);
  map.mapCat = cat;

  // A button per level of the catalogue.
  for (int n = 1; n <= levels; ++n) {
    // Levels count from 1 and places from 0, so level 1 reads places[0].
    const MapPlace& place = places[size_t(n - 1)];
    Image* face = CreatePicture(content, "Level" + std::to_string(n), "art/map/level_button.svg", {0, 0}, kButtonSize);
    FromLeft(*face, lay.ButtonAbove(place.before));
    // Unlike the scenery, this picture has to receive the taps for its button.
    face->raycastTarget = true;
    face->gameObject().AddComponent<Button>();
    GameObject* chainObject = CreateElement(face->transform(), "LockChain", {0, 0}, {230, 230});
    Image* chain = chainObject->AddComponent<Image>();
    chain->SetSprite("art/map/chain.svg");
    chainObject->AddComponent<Animator>()->LoadController("animations/map/chain.json");
    shellscreens::Outlined(face->transform(), "Number", std::to_string(n), 72, {0, 6}, {180, 100});
    face->gameObject().AddComponent<Animator>()->LoadController("animations/map/button.json");
    MapButton* button = face->gameObject().AddComponent<MapButton>();
    button->level = n;
    button->wayPointBeforeBoss = place.before;
    button->wayPointAfterBoss = place.after;
    button->country = place.country;
    // Attached only after the level, waypoints and country are set and the chain, number and
    // animators exist, so the button is complete by then.
    button->Attach(map);
    // The chain was created before the number; moving it last draws it over the number.
    chainObject->transform().SetAsLastSibling();
  }

  // Fixed over the map: home, and the gold with its video.
  backButton = CreateButton(root, "Back", "", {-440, 840}, {150, 150}, theme::kSecondary);
  // The icon takes no touches, so a tap on it reaches the button beneath.
  CreatePicture(backButton->transform(), "Icon", "art/ui/home.svg", {0, 0}, {96, 96})->raycastTarget = false;
  goldText = shellscreens::GoldPurse(root, {250, 840}, {300, 120}, 56);
  videoButton = CreateButton(root, "GoldVideo", "", {450, 840}, {150, 150}, theme::kPrimary);
  CreatePicture(videoButton->transform(), "Icon", "art/ui/video.svg", {0, 14}, {86, 86})->raycastTarget = false;
  shellscreens::Outlined(videoButton->transform(), "Reward", "+" + std::to_string(MapController::kGoldForVideo), 38, {0, -44},
           {140, 50});

  Ref<MapController> controller(&map);
  backButton->onClick.AddListener([controller] {
    if (MapController* m = controller.Get()) m->BackToHomeScreen();
  });
  videoButton->onClick.AddListener([controller] {
    if (MapController* m = controller.Get()) m->GetGoldByVideo();
  });
}

// Resets the remembered amount so that the next Update writes the text even if the gold is the
// same as before.
void MapScreen::OnEnable() { _shownGold = -1; }

void MapScreen::Update() {
  int gold = TBM::Player::Instance().gold;
  // Gold is compared every frame, but the text is rebuilt only on a change. Until Build has made
  // the text, the amount is not remembered either, so the first write is not skipped.
  if (gold == _shownGold || !goldText) return;
  _shownGold = gold;
  goldText->text = std::to_string(gold);
}
