/*
 * Samples a smooth curve through the control points once, then answers position queries by picking
 * a stored sample without interpolating.
 */
#include "platform/animation/CatmullRom.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The weights give exactly p1 at t = 0 and p2 at t = 1, so neighbouring segments meet.
glm::vec3 CatmullRom::Point(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                            float t) {
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

CatmullRom::CatmullRom(const std::vector<glm::vec3>& points, int resolution) : resolution_(std::max(2, resolution)) {
  size_t n = points.size();
  if (n == 0) return;
  if (n == 1) {
    samples_.push_back(points[0]);
    return;
  }
  samples_.reserve((n - 1) * size_t(resolution_));
  for (size_t i = 0; i + 1 < n; ++i) {
    // The open ends get mirrored neighbours, so the curve leaves and enters them straight.
    glm::vec3 p1 = points[i], p2 = points[i + 1];
    glm::vec3 p0 = i > 0 ? points[i - 1] : 2.0f * p1 - p2;
    glm::vec3 p3 = i + 2 < n ? points[i + 2] : 2.0f * p2 - p1;
    for (int k = 0; k < resolution_; ++k) {
      // Both ends are included, so inner control points are stored twice: 3 points at resolution 4
      // give 8 samples, with the middle point at 3 and 4.
      float t = float(k) / float(resolution_ - 1);
      samples_.push_back(Point(p0, p1, p2, p3, t));
    }
  }
}

glm::vec3 CatmullRom::PositionAt(float p) const {
  if (samples_.empty()) return glm::vec3(0.0f);
  float last = float(samples_.size() - 1);
  float r = p <= 0 ? 0.0f : (p > 1 ? last : p * last);
  // NaN fails both comparisons above and would make the index conversion undefined.
  if (std::isnan(r)) r = 0;
  size_t index = size_t(std::clamp(std::floor(r), 0.0f, last));
  return samples_[index];
}

}  // namespace engine
