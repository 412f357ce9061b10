/*
 * Draws random numbers from a process-wide 64-bit Mersenne Twister and maps the raw bits to
 * floats, ints and points. Random's functions share that engine under a mutex, while each
 * RandomGenerator has an engine of its own and uses no lock after construction. InitState reseeds
 * the shared engine only, so generators that already exist keep their sequence.
 */
#include "platform/core/Random.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace engine {

namespace {
struct Source {
  std::mutex mutex;  // generators may be made on worker threads
  std::mt19937_64 engine{uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
};
Source& S() {
  static Source s;
  return s;
}
uint64_t Draw() {
  std::lock_guard lock(S().mutex);
  return S().engine();
}
// Uniform in [0, n) without modulo bias worth caring about (64-bit draw).
uint64_t Below(uint64_t bits, uint64_t n) {
  // The high half of the 128-bit product scales the draw to [0, n): a draw of 2^63 with n = 6
  // gives 3.
  return static_cast<uint64_t>((static_cast<unsigned __int128>(bits) * n) >> 64);
}
double Unit(uint64_t bits) { return double(bits >> 11) * (1.0 / 9007199254740992.0); }  // [0,1)
}  // namespace

void Random::InitState(uint64_t seed) {
  std::lock_guard lock(S().mutex);
  S().engine.seed(seed);
}

float Random::value() { return float(double(Draw() >> 11) * (1.0 / 9007199254740991.0)); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  return min + int(Below(Draw(), uint64_t(int64_t(max) - min)));
}

glm::vec2 Random::insideUnitCircle() {
  double angle = Unit(Draw()) * 2 * M_PI;
  // The square root spreads points evenly by area: a draw of 0.25 gives radius 0.5, whose disc is
  // a quarter of the circle.
  double r = std::sqrt(Unit(Draw()));
  return {float(r * std::cos(angle)), float(r * std::sin(angle))};
}

uint64_t Random::NextSeed() { return Draw(); }

RandomGenerator::RandomGenerator() : engine_(Random::NextSeed()) {}
RandomGenerator::RandomGenerator(uint64_t seed) : engine_(seed) {}

int RandomGenerator::Next(int max) { return max <= 0 ? 0 : int(Below(engine_(), uint64_t(max))); }

int RandomGenerator::Next(int min, int max) {
  if (max <= min) return min;
  return min + int(Below(engine_(), uint64_t(int64_t(max) - min)));
}

double RandomGenerator::NextDouble() { return Unit(engine_()); }

}  // namespace engine
