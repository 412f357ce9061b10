#pragma once
// Ready-made UI elements in the game's look: canvases, panels, texts, buttons,
// sliders, drop-downs, scroll views, input fields and blockers. Positions and
// sizes are canvas units; elements are anchored at their parent's centre.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace engine::ui {

namespace theme {
inline constexpr Color kOutline = Color::Hex(0x2B2118);
inline constexpr Color kText = Color::Hex(0x2B2118);
inline constexpr Color kPrimary = Color::Hex(0xFF8A3D);
inline constexpr Color kSecondary = Color::Hex(0x4CB7A5);
inline constexpr Color kDisabled = Color::Hex(0xB7B0A8);
inline constexpr Color kPanel = Color::Hex(0xFFFFFF, 0.92f);
inline constexpr Color kDim = Color::Hex(0x2B2118, 0.35f);
inline constexpr float kOutlineWidth = 6.0f;
inline constexpr float kCorner = 28.0f;
inline constexpr int kBodySize = 44;
inline constexpr int kTitleSize = 80;
}  // namespace theme

Canvas* CreateCanvas(const std::string& name, RenderMode mode = RenderMode::ScreenSpaceOverlay, int sortingOrder = 0);
// A world-space canvas of `size` canvas units, `unitsPerWorld` canvas units to one world unit.
Canvas* CreateWorldCanvas(const std::string& name, Vector2 size, float unitsPerWorld = 100.0f);

RectTransform* AddRect(GameObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size,
                       Vector2 pivot = {0.5f, 0.5f});
// An empty element anchored at the parent's centre.
GameObject* CreateElement(Transform& parent, const std::string& name, Vector2 position, Vector2 size);

Image* CreateImage(Transform& parent, const std::string& name, const Color& color, Vector2 position, Vector2 size);
Image* CreatePicture(Transform& parent, const std::string& name, const std::string& svg, Vector2 position,
                     Vector2 size);
// A rounded white panel with the dark outline.
Image* CreatePanel(Transform& parent, const std::string& name, Vector2 position, Vector2 size);
Text* CreateText(Transform& parent, const std::string& name, const std::string& text, int fontSize,
                 const Color& color, Vector2 position, Vector2 size);
Button* CreateButton(Transform& parent, const std::string& name, const std::string& label, Vector2 position,
                     Vector2 size, const Color& color = theme::kPrimary);
Slider* CreateSlider(Transform& parent, const std::string& name, Vector2 position, Vector2 size,
                     const Color& fill = theme::kSecondary, bool withHandle = true);
ScrollRect* CreateScrollView(Transform& parent, const std::string& name, Vector2 position, Vector2 size,
                             float contentWidth);
Dropdown* CreateDropdown(Transform& parent, const std::string& name, std::vector<std::string> options,
                         Vector2 position, Vector2 size);
InputField* CreateInputField(Transform& parent, const std::string& name, const std::string& placeholder,
                             Vector2 position, Vector2 size);
// Covers the whole parent and takes every pointer event (a dimmed backdrop by default).
Image* CreateBlocker(Transform& parent, const std::string& name, const Color& color = theme::kDim);

}  // namespace engine::ui
