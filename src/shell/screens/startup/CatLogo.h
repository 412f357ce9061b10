#pragma once
// The game's logo: the cat's face from its figure's parts, with the seasonal hat
// or bow, under the game's name; and the kitchen backdrop the start-up screens share.
#include <string>

#include "platform/Engine.h"
#include "platform/ui/UI.h"

enum class LogoCostume { None, SantaHat, HeartBow };

// The face, centred on `position`, `scale` times its figure size.
engine::GameObject* CreateCatFace(engine::Transform& parent, const std::string& name, LogoCostume costume,
                                  engine::ui::Vector2 position, float scale);
// The game's name in the title style.
engine::ui::Text* CreateGameTitle(engine::Transform& parent, engine::ui::Vector2 position);
// The simple levels' background and pattern, stretched over `parent`, behind its other children.
void CreateKitchenBackdrop(engine::Transform& parent);
