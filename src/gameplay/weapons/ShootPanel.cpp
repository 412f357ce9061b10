#include "gameplay/weapons/ShootPanel.h"

#include "gameplay/weapons/Shooter.h"

using namespace engine;

void ShootPanel::OnEnable() {
  Ref<ShootPanel> self = this;
  // After the user interface (order 100): a press that a button or blocker took never gets here.
  subscription_ = engine::Engine::Current().input().Subscribe(
      [self](const InputEvent& e) {
        if (e.type != InputEvent::Type::Press || !self || !self->isActiveAndEnabled()) return;
        if (Shooter* shooter = Shooter::Instance()) shooter->Shoot();
      },
      100);
}

void ShootPanel::OnDisable() {
  if (subscription_) engine::Engine::Current().input().Unsubscribe(subscription_);
  subscription_ = 0;
}
