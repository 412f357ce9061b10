#pragma once
// The yardstick scene "throw at a turning food", shared numbers. Gravity 0; a
// kinematic holder at (0, 2) turning at 250 deg/s carries 10 trigger pieces
// (0.6 x 0.4 on a ring of radius 1.5); a bullet weapon (0.2 x 1.2, density 1)
// is made at (0, -5) whenever none exists and kicked up at 30 u/s; a piece it
// enters is cut once and lets 3 trigger bits (r 0.1) go with a small sideways
// kick; 0.5 s later each bit flies to (-3, -6) at 10 u/s and is pooled within
// 0.2 of it; the weapon dies on the wall (10 x 0.5 at (0, 6)); when all 10
// pieces are cut they come back.
#include <cstdint>

namespace yardstick {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kHolderX = 0, kHolderY = 2;
constexpr float kHolderTurn = 250;  // degrees per second
constexpr int kPieces = 10;
constexpr float kRing = 1.5f;
constexpr float kPieceW = 0.6f, kPieceH = 0.4f;
constexpr float kWeaponX = 0, kWeaponY = -5, kWeaponW = 0.2f, kWeaponH = 1.2f, kWeaponSpeed = 30;
constexpr int kBitsPerCut = 3;
constexpr float kBitRadius = 0.1f;
constexpr int kPooledBits = 48;  // made up front, as a level does
constexpr float kBitKick = 0.02f;  // the largest sideways impulse
constexpr float kBitWait = 0.5f;
constexpr float kCatX = -3, kCatY = -6, kBitSpeed = 10, kBitArrive = 0.2f;
constexpr float kWallX = 0, kWallY = 6, kWallW = 10, kWallH = 0.5f;

struct Figures {
  int64_t frames = 0;
  int64_t cuts = 0;
  int64_t throws = 0;
  double microsecondsPerFrame = 0;
  double allocationsPerFrame = 0;
};

}  // namespace yardstick
