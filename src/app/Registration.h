#pragma once
// The explicit lists of scenes and component types the game knows.
void RegisterScenes();
// Component types that scene and prefab files may name (with their fields).
void RegisterComponents();
