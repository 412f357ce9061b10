#pragma once
// The 2D physics as game code uses it.
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsSettings2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/PolygonDecomposition.h"
#include "platform/physics/Rigidbody2D.h"
