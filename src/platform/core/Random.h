#pragma once
// The engine's one source of randomness. Seeded with --seed for repeatable runs,
// from the clock otherwise. Generators made without a seed draw theirs from it.
#include <cstdint>
#include <glm/vec2.hpp>
#include <random>

namespace engine {

class Random {
 public:
  static void InitState(uint64_t seed);
  // A float in [0, 1].
  static float value();
  // A float in [min, max].
  static float Range(float min, float max);
  // An int in [min, max); min when the range is empty.
  static int Range(int min, int max);
  static glm::vec2 insideUnitCircle();
  // A seed for a new generator.
  static uint64_t NextSeed();
};

// A generator of its own, like a per-object random sequence.
class RandomGenerator {
 public:
  RandomGenerator();  // seeded from the engine source
  explicit RandomGenerator(uint64_t seed);
  // An int in [0, max); 0 when max <= 0.
  int Next(int max);
  // An int in [min, max); min when the range is empty.
  int Next(int min, int max);
  // A double in [0, 1).
  double NextDouble();

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
