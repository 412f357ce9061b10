#pragma once
// Puts the drawing components (sprites, world texts, the camera) into the
// component registry, so scene and prefab files can use them.
namespace engine {
void RegisterRenderComponents();
}
