#pragma once
// A 2D figure of named bones, slots on the bones (drawn in slot order) and named
// skins that say which picture each slot's attachment shows:
//   {"bones": [{"name": "root"}, {"name": "head", "parent": "root", "position": [0, 1.2],
//               "rotation": 0, "scale": [1, 1]}],
//    "slots": [{"name": "head", "bone": "head", "attachment": "head"},
//              {"name": "hat", "bone": "head", "attachment": "hat"}],
//    "skins": {"default": {"head": {"head": {"sprite": "art/cat/head.svg", "pivot": [0.5, 0]}}},
//              "boss": {"hat": {"hat": {"sprite": "art/cat/hat_chef.svg", "position": [0, 0.9]}}}}}
// A slot shows its attachment from the current skin, else from "default", else nothing,
// so a costume skin adds parts (a hat) by giving attachments the default skin lacks.
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class ReadContext;

struct SkeletonBone {
  std::string name;
  int parent = -1;
  glm::vec2 position{0.0f};
  float rotation = 0;  // degrees
  glm::vec2 scale{1.0f};
};

struct SkeletonSlotData {
  std::string name;
  int bone = 0;
  std::string attachment;  // the attachment shown at set-up ("" : none)
};

struct SkeletonAttachment {
  std::string sprite;  // asset path of the picture
  glm::vec2 position{0.0f};
  float rotation = 0;
  glm::vec2 scale{1.0f};
  glm::vec2 pivot{0.5f};  // where the placement sits on the picture: (0, 0) bottom left
};

class SkeletonData {
 public:
  static constexpr const char* kDefaultSkin = "default";
  using Skin = std::map<std::string, std::map<std::string, SkeletonAttachment>>;  // slot -> name -> attachment

  // Bad input is logged as "source at /json/path: reason" and gives nothing.
  static std::shared_ptr<SkeletonData> FromJson(const nlohmann::json& json, const std::string& source);
  static std::shared_ptr<SkeletonData> Read(const nlohmann::json& json, ReadContext& context);
  // Reads a figure file relative to the assets folder.
  static std::shared_ptr<SkeletonData> Load(const std::string& path);

  // Builders for code-made figures. Bones come parents first.
  int AddBone(std::string name, int parent, glm::vec2 position = {0, 0}, float rotation = 0, glm::vec2 scale = {1, 1});
  int AddSlot(std::string name, int bone, std::string attachment);
  void AddAttachment(const std::string& skin, const std::string& slot, const std::string& name,
                     SkeletonAttachment attachment);

  const std::vector<SkeletonBone>& bones() const { return bones_; }
  const std::vector<SkeletonSlotData>& slots() const { return slots_; }
  const std::map<std::string, Skin>& skins() const { return skins_; }
  bool HasSkin(const std::string& name) const { return skins_.count(name) > 0; }
  int FindBone(const std::string& name) const;
  int FindSlot(const std::string& name) const;
  // The attachment `name` of `slot` in `skin`, falling back to the default skin; null when neither has it.
  const SkeletonAttachment* Resolve(const std::string& skin, const std::string& slot, const std::string& name) const;

 private:
  std::vector<SkeletonBone> bones_;
  std::vector<SkeletonSlotData> slots_;
  std::map<std::string, Skin> skins_;
};

}  // namespace engine
