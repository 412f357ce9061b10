#pragma once
// What the screens between levels share: a full screen of its own canvas over the
// kitchen backdrop, the gold purse, and outlined titles.
#include <string>

#include "platform/Engine.h"
#include "platform/ui/UI.h"

namespace shellscreens {

// Makes `screen` a full screen at `order`: its canvas, the backdrop that takes every tap and its pattern.
engine::Transform& FullScreen(engine::Component& screen, int order);
// A white pill with the coin and the gold count; returns the count's text.
engine::ui::Text* GoldPurse(engine::Transform& parent, engine::ui::Vector2 at, engine::ui::Vector2 size, int fontSize);
// White words with the dark outline, taking no taps.
engine::ui::Text* Outlined(engine::Transform& parent, const std::string& name, const std::string& text, int size,
                           engine::ui::Vector2 at, engine::ui::Vector2 box);

}  // namespace shellscreens
