/*
 * Checks that three played frames bring the frame count to 3.
 */
#include "fixtures/TestSupport.h"
using namespace engine;
using testing_support::EngineTest;
TEST_F(EngineTest, Smoke) { Frames(3); EXPECT_EQ(Time::frameCount(), 3); }
