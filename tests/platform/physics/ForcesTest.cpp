// Forces over one fixed step and impulses change velocity by F dt / m and J / m.
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace engine;
using namespace physics_test;

namespace {

// Pushes bodies made through the shared fixture, runs whole physics steps and compares the
// resulting velocities and positions with hand-computed values. The bodies under a push have their
// gravity scale set to zero, so the push is the one thing that can change their speed. Step counts
// matter, because the expected numbers come from a step of 0.02 s. The last two tests cover how
// frames turn into steps and how a body moves between dynamic and kinematic.
class ForcesTest : public PhysicsTest {};

TEST_F(ForcesTest, ForcesAndImpulsesChangeVelocityByTheExpectedAmounts) {
  struct Case {
    const char* name;
    float mass;        // 0: from the collider's density
    float turned;      // degrees
    ForceMode2D mode;
    bool relative;
    Vector2 push;
    Vector2 expected;  // velocity after one step
  };
  const float dt = 0.02f;
  // Expected values are push * dt / mass for a force and push / mass for an impulse. For mass 4
  // the force gives 500 * 0.02 / 4 = 2.5 and -150 * 0.02 / 4 = -0.75.
  const Case cases[] = {
      {"a force over one step, mass 1", 1, 0, ForceMode2D::Force, false, {500, -150}, {500 * dt, -150 * dt}},
      {"a force over one step, mass 4", 4, 0, ForceMode2D::Force, false, {500, -150}, {500 * dt / 4, -150 * dt / 4}},
      {"an impulse, mass 2", 2, 0, ForceMode2D::Impulse, false, {3, 4}, {1.5f, 2}},
      {"an impulse with the mass from density 3 on a 2 x 1 box", 0, 0, ForceMode2D::Impulse, false, {6, 12}, {1, 2}},
      {"an impulse in the body's own frame, turned 90 degrees", 1, 90, ForceMode2D::Impulse, true, {2, 0}, {0, 2}},
      {"a force in the body's own frame, turned 180 degrees", 1, 180, ForceMode2D::Force, true, {100, 0}, {-100 * dt, 0}},
  };
  // The expected velocities are computed from dt, so the engine has to run with the same step.
  Time::SetFixedDeltaTime(dt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = Make("Body");
    o->transform().SetEulerAngles({0, 0, c.turned});
    auto* box = Box(o, {2, 1});
    // The 2 x 1 box has area 2, so density 3 gives mass 6, and the impulse (6, 12) becomes the
    // velocity (1, 2). Cases with an explicit mass override this.
    box->SetDensity(3);
    Rigidbody2D* rb = Body(o);
    rb->SetGravityScale(0);
    rb->SetAngularDrag(0);
    if (c.mass > 0) {
      rb->SetMass(c.mass);
    } else {
      rb->SetUseAutoMass(true);
      EXPECT_NEAR(rb->mass(), 6.0f, 1e-4f);
    }
    // A relative push is turned with the body first: at 90 degrees (2, 0) acts as (0, 2), at 180
    // degrees (100, 0) acts as (-100, 0).
    if (c.relative) {
      rb->AddRelativeForce(c.push, c.mode);
    } else {
      rb->AddForce(c.push, c.mode);
    }
    StepOnce();
    EXPECT_NEAR(rb->velocity().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, c.expected.y, 1e-4f);
    // A force lasts one step only.
    StepOnce();
    EXPECT_NEAR(rb->velocity().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, c.expected.y, 1e-4f);
    // Each case puts its box at the same place, so a box left behind would overlap the next one.
    engine().DestroyImmediate(o);
  }
}

TEST_F(ForcesTest, AnImpulseOffCentreSpinsTheBody) {
  GameObject* o = Make("Body");
  Box(o, {1, 1});
  Rigidbody2D* rb = Body(o);
  rb->SetGravityScale(0);
  rb->SetAngularDrag(0);
  // A unit square of mass 1: I = 1/6. An impulse (0, 1) at (0.5, 0): L = 0.5, w = 3 rad/s.
  rb->AddForceAtPosition({0, 1}, {0.5f, 0}, ForceMode2D::Impulse);
  // Read before any step has run: an impulse changes both velocities at once. 3 rad/s is about
  // 171.9 degrees per second.
  EXPECT_NEAR(rb->angularVelocity(), glm::degrees(3.0f), 1e-2f);
  EXPECT_NEAR(rb->velocity().y, 1.0f, 1e-5f);
  Steps(5);
  // Five steps last 0.1 s, so the body turns 0.3 rad, about 17.2 degrees.
  EXPECT_NEAR(o->transform().eulerAngles().z, glm::degrees(3.0f * 5 * 0.02f), 0.05f);
}

TEST_F(ForcesTest, GravityPullsAndKinematicAndUnsimulatedBodiesIgnoreIt) {
  Physics2D::SetGravity({0, -10});
  GameObject* falling = MakeAt("Falling", {0, 0});
  Rigidbody2D* a = Body(falling);
  GameObject* held = MakeAt("Held", {5, 0});
  Body(held, RigidbodyType2D::Kinematic);
  GameObject* off = MakeAt("Off", {10, 0});
  Body(off)->SetSimulated(false);
  Steps(10);
  // Ten steps of 0.02 s under -10 add up to -2, whatever the mass.
  EXPECT_NEAR(a->velocity().y, -2.0f, 1e-4f);
  EXPECT_LT(falling->transform().position().y, -0.1f);
  // Compared exactly, since these two bodies must not move at all, not even by rounding.
  EXPECT_EQ(held->transform().position().y, 0.0f);
  EXPECT_EQ(off->transform().position().y, 0.0f);
  EXPECT_NEAR(Physics2D::gravity().y, -10.0f, 1e-6f);
}

TEST_F(ForcesTest, TheFixedStepIsSettableAndRunsFromAnAccumulator) {
  EXPECT_NEAR(Physics2D::fixedStep(), 0.02f, 1e-7f);
  Make("Probe")->AddComponent<Rigidbody2D>();
  int64_t before = Physics2D::stepCount();
  Frames(60);  // one second
  // Compared as a difference, so steps run earlier do not count: one second holds 1 / 0.02 = 50
  // steps.
  EXPECT_EQ(Physics2D::stepCount() - before, 50);
  Physics2D::SetFixedStep(1.0f / 120.0f);
  before = Physics2D::stepCount();
  Frames(60);
  // One step either way is allowed, because time left in the accumulator and the rounding of 1/120
  // can shift a step over the edge of the window.
  EXPECT_NEAR(double(Physics2D::stepCount() - before), 120.0, 1.0);
}

TEST_F(ForcesTest, AKinematicSwitchHoldsTheBodyAndSwitchingBackKeepsItsMass) {
  GameObject* o = MakeAt("Weapon", {0, 0});
  Box(o, {0.2f, 1.2f});
  Rigidbody2D* rb = Body(o);
  rb->SetGravityScale(0);
  rb->SetMass(2);
  rb->SetVelocity({0, 20});
  Steps(2);
  rb->Sleep();
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  // A kinematic body still moves by its velocity, so the old upward speed of 20 has to be cleared
  // for the body to hold still.
  rb->SetVelocity({0, 0});
  Vector3 at = o->transform().position();
  Steps(5);
  EXPECT_EQ(o->transform().position(), at);
  // While kinematic the body follows its transform: a move by hand shows in the body's position
  // after the next step.
  o->transform().SetPosition(at + Vector3(0.05f, 0, 0));
  StepOnce();
  EXPECT_NEAR(rb->position().x, at.x + 0.05f, 1e-5f);

  rb->SetBodyType(RigidbodyType2D::Dynamic);
  EXPECT_EQ(rb->mass(), 2.0f);
  // The velocity was zeroed above, so the result is this push alone: 500 * 0.02 / 2 = 5 and -150 *
  // 0.02 / 2 = -1.5. It must take effect although the body was put to sleep earlier.
  rb->AddForce({500, -150});
  StepOnce();
  EXPECT_NEAR(rb->velocity().x, 500 * 0.02f / 2, 1e-4f);
  EXPECT_NEAR(rb->velocity().y, -150 * 0.02f / 2, 1e-4f);
}

}  // namespace
