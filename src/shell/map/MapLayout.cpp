/*
 * Turns the level list into waypoint pairs and waypoint indexes into canvas positions. Places
 * gives one entry per level in list order, WayPointCount sizes the path from those entries, and
 * WayPoints and ContentWidth work from such a count.
 */
#include "shell/map/MapLayout.h"

#include <algorithm>

using engine::ui::Vector2;

std::vector<MapPlace> MapLayout::Places(const std::vector<LevelData>& levels) {
  // One positive after-waypoint switches the whole list to the catalogue's numbers, so a level
  // without one is then copied as it stands.
  bool named = std::any_of(levels.begin(), levels.end(), [](const LevelData& l) { return l.wayPointAfterBoss > 0; });
  std::vector<MapPlace> places;
  places.reserve(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    if (named) {
      places.push_back({levels[i].wayPointBeforeBoss, levels[i].wayPointAfterBoss, levels[i].country});
    } else {
      int before = 2 * int(i);
      places.push_back({before, before + 1, CountryOfWayPoint(before)});
    }
  }
  return places;
}

int MapLayout::WayPointCount(const std::vector<MapPlace>& places) {
  // Starting at -1 makes an empty list need 0 waypoints.
  int last = -1;
  for (const MapPlace& p : places) last = std::max({last, p.before, p.after});
  return last + 1;
}

Vector2 MapLayout::WayPointAt(int index) const {
  // Heights repeat: with the default fields index 7 uses rowY[1], which gives the point (1870,
  // 10).
  float y = rowY.empty() ? 0.0f : rowY[size_t(std::max(0, index)) % rowY.size()];
  return {margin + wayPointSpacing * float(index), y - catBelow};
}

std::vector<Vector2> MapLayout::WayPoints(int count) const {
  std::vector<Vector2> points;
  for (int i = 0; i < count; ++i) points.push_back(WayPointAt(i));
  return points;
}

float MapLayout::ContentWidth(int wayPoints) const {
  return std::max(0.0f, 2 * margin + wayPointSpacing * float(std::max(0, wayPoints - 1)));
}

const MapRegion& MapLayout::RegionOf(Countries country) const {
  switch (country) {
    case Countries::Japan: return japan;
    case Countries::France: return france;
    case Countries::Italian: return italian;
    default: return usa;
  }
}
