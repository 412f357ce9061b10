#pragma once
// The outline of a picture as polygons: the picture is rasterised small, its
// alpha traced around each solid part, and the traces simplified. Points are in
// the sprite's local units (pivot at the origin, pixelsPerUnit design pixels a unit).
#include <string>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/render/PixelImage.h"

namespace engine {

struct OutlineOptions {
  float alphaThreshold = 0.5f;  // 0..1: what counts as solid
  int resolution = 160;         // pixels along the picture's longer side while tracing
  float tolerance = 1.0f;       // simplification, in tracing pixels
  int maxCorners = 48;          // per path; the tolerance grows until it fits
  float minPartShare = 0.004f;  // parts smaller than this share of the picture are dropped
};

// Outer outlines of the solid parts of `image`, in its pixel coordinates (y down).
std::vector<std::vector<glm::vec2>> TraceAlpha(const PixelImage& image, const OutlineOptions& options = {});

// The outline of the SVG at `path` (assets-relative or absolute) in sprite units; cached per
// picture, pivot and scale. False with the reason for a missing or broken picture.
bool SpriteOutline(const std::string& path, Vector2 pivot, float pixelsPerUnit,
                   std::vector<std::vector<Vector2>>& paths, std::string* error,
                   const OutlineOptions& options = {});

}  // namespace engine
