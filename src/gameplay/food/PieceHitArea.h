#pragma once
// Builds a piece's trigger area fitted to its current picture.
#include "platform/Engine.h"

namespace engine {
class PolygonCollider2D;
}

// Removes the object's hit area (if any) and adds a new polygon trigger fitted
// to the object's picture; returns it (null when the object shows no picture).
engine::PolygonCollider2D* FitHitArea(engine::GameObject& object);
void RemoveHitArea(engine::GameObject& object);
// Adds a polygon trigger fitted to the object's picture beside the areas it has.
engine::PolygonCollider2D* AddHitArea(engine::GameObject& object);
// Fits an area the object already has to the picture it shows now; false when it shows none.
bool RefitHitArea(engine::PolygonCollider2D& area);
