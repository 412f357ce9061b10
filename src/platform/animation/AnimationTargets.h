#pragma once
// Where colour and sprite tracks land on an animated object: a skeleton slot takes
// the sprite as an attachment name, a drawn object takes colour and sprite directly.
#include <glm/vec4.hpp>
#include <optional>
#include <string>

namespace engine {

class GameObject;

void ApplyAnimatedColor(GameObject& target, const glm::vec4& color);
// The colour a colour track or fade would start from; nothing when the object shows no colour.
std::optional<glm::vec4> ReadAnimatedColor(const GameObject& target);
void ApplyAnimatedSprite(GameObject& target, const std::string& sprite);

}  // namespace engine
