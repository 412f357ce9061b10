#pragma once
// Small SVG pictures written for a test, and colour checks on the rendered frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/render/Color.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace render_test {

inline std::filesystem::path TempFolder() {
  auto dir = std::filesystem::temp_directory_path() / ("tbm_render_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Writes an SVG of w × h with `body` inside; returns its absolute path.
inline std::string WriteSvg(const std::string& name, int w, int h, const std::string& body) {
  auto path = TempFolder() / name;
  std::ofstream out(path);
  out << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h << "' viewBox='0 0 " << w << ' '
      << h << "'>" << body << "</svg>";
  return path.string();
}

inline std::string SquareSvg(const std::string& name, const std::string& fill, int size = 100) {
  return WriteSvg(name, size, size,
                  "<rect width='" + std::to_string(size) + "' height='" + std::to_string(size) + "' fill='" + fill +
                      "'/>");
}

// A new object at `at` showing the picture at `path`.
inline engine::SpriteRenderer* MakeSprite(const std::string& path, engine::Vector3 at = {0, 0, 0}) {
  auto* go = engine::GameObject::Create("sprite");
  go->transform().SetPosition(at);
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->SetSprite(path);
  return sr;
}

inline ::testing::AssertionResult Near(const engine::Color& got, const engine::Color& want, float tolerance = 0.06f) {
  if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
      std::fabs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour (" << got.r << ", " << got.g << ", " << got.b << ") instead of ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

}  // namespace render_test
