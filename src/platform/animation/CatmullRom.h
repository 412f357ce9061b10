#pragma once
// The uniform, open Catmull-Rom spline through control positions, sampled once:
// every segment between two neighbouring control points gives `resolution` samples,
// from its start point to its end point, so the first sample is the first control
// point and the last sample the last one. Positions along the curve are looked up
// in the samples: PositionAt(p) is sample floor(r) with r = 0 for p <= 0,
// r = count - 1 for p > 1 and r = p * (count - 1) otherwise.
#include <glm/vec3.hpp>
#include <vector>

namespace engine {

class CatmullRom {
 public:
  CatmullRom() = default;
  // A resolution below 2 is taken as 2 (a segment needs its two ends).
  CatmullRom(const std::vector<glm::vec3>& controlPoints, int resolution);

  const std::vector<glm::vec3>& samples() const { return samples_; }
  int resolution() const { return resolution_; }
  // The origin when there are no samples.
  glm::vec3 PositionAt(float progress) const;

  // The spline of one segment p1 -> p2 with neighbours p0 and p3, at t in [0, 1].
  static glm::vec3 Point(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t);

 private:
  std::vector<glm::vec3> samples_;
  int resolution_ = 0;
};

}  // namespace engine
