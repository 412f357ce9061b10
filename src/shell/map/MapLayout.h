#pragma once
// Where the map puts its level buttons and the cat's path, as data
// ("Map/MapLayout"): a button per level of the catalogue, left to right, at the
// heights of `rowY` in turn. Level n has two waypoints: 2(n-1) below its button
// (where the cat stops to enter it) and 2(n-1)+1 halfway to the next button
// (where the cat stands after it). The place a waypoint lies in gives the cat's
// costume and the ground's look.
#include <string>
#include <vector>

#include "gameplay/cat/Cat.h"
#include "platform/data/Fields.h"
#include "platform/ui/RectTransform.h"

struct MapRegion {
  std::string tile;   // the ground picture of the place, one tile per level
  std::string title;  // the place's sign
  static void Describe(engine::Fields<MapRegion>& f) {
    f.Required("tile", &MapRegion::tile).Field("title", &MapRegion::title);
  }
};

struct MapLayout {
  float levelSpacing = 330;  // canvas units between two buttons
  float margin = 330;        // before the first button and after the last
  float catBelow = 170;      // the cat stands this far below a button
  std::vector<float> rowY{-80, 180, 320, 120, -140, -300};
  MapRegion usa, japan, france, italian;

  static void Describe(engine::Fields<MapLayout>& f) {
    f.Field("levelSpacing", &MapLayout::levelSpacing)
        .Field("margin", &MapLayout::margin)
        .Field("catBelow", &MapLayout::catBelow)
        .Field("rowY", &MapLayout::rowY)
        .Required("usa", &MapLayout::usa)
        .Required("japan", &MapLayout::japan)
        .Required("france", &MapLayout::france)
        .Required("italian", &MapLayout::italian);
  }
  static constexpr const char* kPath = "Map/MapLayout";

  int WayPointBefore(int level) const { return 2 * (level - 1); }
  int WayPointAfter(int level) const { return 2 * (level - 1) + 1; }
  // The button's centre on the map's content (x from its left edge, y from its middle).
  engine::ui::Vector2 ButtonAt(int level) const;
  // The path for `levels` levels, in content units.
  std::vector<engine::ui::Vector2> WayPoints(int levels) const;
  float ContentWidth(int levels) const;
  const MapRegion& RegionOf(Countries country) const;
};

// The costume of a waypoint: the first 15 in the USA, then Japan, France and Italy.
Countries CountryOfWayPoint(int index);
