#include "app/Registration.h"

#include "platform/Engine.h"

void RegisterScenes() {
  // The built-in "Empty" scene is always there; game scenes join it here.
}
