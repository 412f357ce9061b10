#include "shell/map/MapLayout.h"

#include <algorithm>

using engine::ui::Vector2;

Vector2 MapLayout::ButtonAt(int level) const {
  float y = rowY.empty() ? 0.0f : rowY[size_t(std::max(0, level - 1)) % rowY.size()];
  return {margin + levelSpacing * float(level - 1), y};
}

std::vector<Vector2> MapLayout::WayPoints(int levels) const {
  std::vector<Vector2> points;
  for (int n = 1; n <= levels; ++n) {
    Vector2 b = ButtonAt(n) - Vector2{0, catBelow};
    Vector2 next = n < levels ? ButtonAt(n + 1) - Vector2{0, catBelow} : b + Vector2{levelSpacing, 0};
    points.push_back(b);
    points.push_back((b + next) * 0.5f);
  }
  return points;
}

float MapLayout::ContentWidth(int levels) const {
  return std::max(0.0f, 2 * margin + levelSpacing * float(std::max(0, levels - 1)));
}

const MapRegion& MapLayout::RegionOf(Countries country) const {
  switch (country) {
    case Countries::Japan: return japan;
    case Countries::France: return france;
    case Countries::Italian: return italian;
    default: return usa;
  }
}

Countries CountryOfWayPoint(int index) {
  if (index <= 14) return Countries::USA;
  if (index <= 36) return Countries::Japan;
  if (index <= 50) return Countries::France;
  return Countries::Italian;
}
