#pragma once
// The "anim-demo" scene: a figure that changes skins and plays its states, with
// sounds, a confetti burst and a little bounce at every change.
namespace engine {

void RegisterAnimationDemo();
bool BuildAnimationDemo();

}  // namespace engine
