#pragma once
// The base of every full screen: showing activates its object, hiding
// deactivates it; screens extend both.
#include "platform/Engine.h"

class BaseScreen : public engine::Component {
 public:
  virtual void Hide() { gameObject().SetActive(false); }
  virtual void Show() { gameObject().SetActive(true); }
};
