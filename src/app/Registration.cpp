#include "app/Registration.h"

#include "platform/Engine.h"
#include "platform/animation/MediaComponents.h"
#include "platform/animation/demo/AnimationDemo.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/ui/UiDemoScene.h"

void RegisterScenes() {
  // The built-in "Empty" scene is always there; game scenes join it here.
  engine::RegisterAnimationDemo();
  engine::ui::RegisterUiDemoScene();
}

void RegisterComponents() {
  engine::RegisterPhysicsComponents();
  engine::RegisterMediaComponents();
  // Game components join here, e.g. engine::ComponentRegistry::Register<Knife>("Knife");
}
