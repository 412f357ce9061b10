#pragma once
// Where the map puts the cat's path and its level buttons, as data
// ("Map/MapLayout"): waypoints left to right, `wayPointSpacing` apart, at the
// heights of `rowY` in turn. A level's button stands above the waypoint where the
// cat stops to enter it. The level catalogue names each level's two waypoints and
// place; a catalogue that names none gets two waypoints per level (2(n-1) to enter
// level n, 2(n-1)+1 after it). The place a waypoint lies in gives the ground's look.
#include <string>
#include <vector>

#include "gameplay/catalogue/Countries.h"
#include "gameplay/catalogue/LevelData.h"
#include "platform/data/Fields.h"
#include "platform/ui/RectTransform.h"

struct MapRegion {
  std::string tile;   // the ground picture of the place, one tile per level
  std::string title;  // the place's sign
  static void Describe(engine::Fields<MapRegion>& f) {
    f.Required("tile", &MapRegion::tile).Field("title", &MapRegion::title);
  }
};

// Where one level lies on the map.
struct MapPlace {
  int before = 0;  // the waypoint where the cat stops to enter the level
  int after = 0;   // the waypoint where the cat stands after it
  Countries country = Countries::USA;
};

struct MapLayout {
  float wayPointSpacing = 220;  // canvas units between two waypoints
  float margin = 330;           // before the first waypoint and after the last
  float catBelow = 170;         // the cat stands this far below a button
  std::vector<float> rowY{-80, 180, 320, 120, -140, -300};
  MapRegion usa, japan, france, italian;

  static void Describe(engine::Fields<MapLayout>& f) {
    f.Field("wayPointSpacing", &MapLayout::wayPointSpacing)
        .Field("margin", &MapLayout::margin)
        .Field("catBelow", &MapLayout::catBelow)
        .Field("rowY", &MapLayout::rowY)
        .Required("usa", &MapLayout::usa)
        .Required("japan", &MapLayout::japan)
        .Required("france", &MapLayout::france)
        .Required("italian", &MapLayout::italian);
  }
  static constexpr const char* kPath = "Map/MapLayout";

  // Each level's place: the catalogue's when it names waypoints, else two waypoints per level.
  static std::vector<MapPlace> Places(const std::vector<LevelData>& levels);
  // How many waypoints the path needs so every place lies on it.
  static int WayPointCount(const std::vector<MapPlace>& places);
  // Where the cat stands at waypoint `index`, on the map's content (x from its left edge, y from its middle).
  engine::ui::Vector2 WayPointAt(int index) const;
  // The button of a level entered from waypoint `index`.
  engine::ui::Vector2 ButtonAbove(int index) const { return WayPointAt(index) + engine::ui::Vector2{0, catBelow}; }
  std::vector<engine::ui::Vector2> WayPoints(int count) const;
  float ContentWidth(int wayPoints) const;
  const MapRegion& RegionOf(Countries country) const;
};
