#pragma once
// The usual easing curves: f(0) = 0 and f(1) = 1; back and elastic curves overshoot between.
#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// `t` is clamped to [0, 1].
float Evaluate(Ease ease, float t);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
