#include "platform/animation/SkeletonData.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/animation/JsonReading.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace engine {

using nlohmann::json;

namespace {

using json_reading::Number;
using json_reading::ParseError;

glm::vec2 Pair(const json& j, const std::string& where, glm::vec2 fallback) {
  if (j.is_null()) return fallback;
  if (j.is_number()) {
    float f = Number(j, where);
    return {f, f};
  }
  if (!j.is_array() || j.size() != 2) throw ParseError{where, "[x, y] is expected"};
  return {Number(j[0], where + "/0"), Number(j[1], where + "/1")};
}

const json& Field(const json& j, const char* key) {
  static const json null;
  auto it = j.find(key);
  return it == j.end() ? null : *it;
}

std::string Text(const json& j, const char* key, const std::string& where, bool required) {
  const json& v = Field(j, key);
  if (v.is_null() && !required) return "";
  if (!v.is_string() || (required && v.get<std::string>().empty()))
    throw ParseError{where + "/" + key, "a text is expected"};
  return v.get<std::string>();
}

}  // namespace

std::shared_ptr<SkeletonData> SkeletonData::FromJson(const json& j, const std::string& source) {
  try {
    if (!j.is_object()) throw ParseError{"", "a figure must be an object"};
    auto d = std::make_shared<SkeletonData>();
    const json& bones = Field(j, "bones");
    if (!bones.is_array() || bones.empty()) throw ParseError{"/bones", "a non-empty array of bones is expected"};
    for (size_t i = 0; i < bones.size(); ++i) {
      std::string at = "/bones/" + std::to_string(i);
      const json& b = bones[i];
      if (!b.is_object()) throw ParseError{at, "a bone must be an object"};
      std::string name = Text(b, "name", at, true);
      if (d->FindBone(name) >= 0) throw ParseError{at + "/name", "the bone '" + name + "' is defined twice"};
      std::string parent = Text(b, "parent", at, false);
      int p = parent.empty() ? -1 : d->FindBone(parent);
      if (!parent.empty() && p < 0) throw ParseError{at + "/parent", "the parent must be a bone defined before"};
      float rot = Field(b, "rotation").is_null() ? 0.0f : Number(b["rotation"], at + "/rotation");
      d->AddBone(name, p, Pair(Field(b, "position"), at + "/position", {0, 0}), rot,
                 Pair(Field(b, "scale"), at + "/scale", {1, 1}));
    }
    const json& slots = Field(j, "slots");
    if (!slots.is_null() && !slots.is_array()) throw ParseError{"/slots", "an array is expected"};
    for (size_t i = 0; slots.is_array() && i < slots.size(); ++i) {
      std::string at = "/slots/" + std::to_string(i);
      const json& s = slots[i];
      if (!s.is_object()) throw ParseError{at, "a slot must be an object"};
      std::string name = Text(s, "name", at, true);
      if (d->FindSlot(name) >= 0) throw ParseError{at + "/name", "the slot '" + name + "' is defined twice"};
      int bone = d->FindBone(Text(s, "bone", at, true));
      if (bone < 0) throw ParseError{at + "/bone", "no bone of that name"};
      d->AddSlot(name, bone, Text(s, "attachment", at, false));
    }
    const json& skins = Field(j, "skins");
    if (!skins.is_null() && !skins.is_object()) throw ParseError{"/skins", "an object of named skins is expected"};
    for (auto sk = skins.begin(); skins.is_object() && sk != skins.end(); ++sk) {
      std::string at = "/skins/" + sk.key();
      if (!sk.value().is_object()) throw ParseError{at, "a skin maps slots to attachments"};
      d->skins_[sk.key()];  // a skin may be empty ("Normal": nothing added)
      for (auto sl = sk.value().begin(); sl != sk.value().end(); ++sl) {
        std::string sat = at + "/" + sl.key();
        if (d->FindSlot(sl.key()) < 0) throw ParseError{sat, "no slot of that name"};
        if (!sl.value().is_object()) throw ParseError{sat, "a slot maps names to attachments"};
        for (auto a = sl.value().begin(); a != sl.value().end(); ++a) {
          std::string aat = sat + "/" + a.key();
          const json& aj = a.value();
          if (!aj.is_object()) throw ParseError{aat, "an attachment must be an object"};
          SkeletonAttachment att;
          att.sprite = Text(aj, "sprite", aat, true);
          att.position = Pair(Field(aj, "position"), aat + "/position", {0, 0});
          att.rotation = Field(aj, "rotation").is_null() ? 0.0f : Number(aj["rotation"], aat + "/rotation");
          att.scale = Pair(Field(aj, "scale"), aat + "/scale", {1, 1});
          att.pivot = Pair(Field(aj, "pivot"), aat + "/pivot", {0.5f, 0.5f});
          d->AddAttachment(sk.key(), sl.key(), a.key(), att);
        }
      }
    }
    return d;
  } catch (const ParseError& e) {
    Log::Error("Figure '" + source + "' at '" + (e.where.empty() ? "/" : e.where) + "': " + e.what);
  } catch (const std::exception& e) {
    Log::Error("Figure '" + source + "': " + e.what());
  }
  return nullptr;
}

std::shared_ptr<SkeletonData> SkeletonData::Load(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(Application::assetsPath()) / path;
  std::ifstream in(full);
  if (!in) {
    Log::Error("Figure '" + path + "' cannot be read");
    return nullptr;
  }
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    Log::Error("Figure '" + path + "' is not valid JSON");
    return nullptr;
  }
  return FromJson(j, path);
}

int SkeletonData::AddBone(std::string name, int parent, glm::vec2 position, float rotation, glm::vec2 scale) {
  if (parent >= int(bones_.size())) parent = -1;
  bones_.push_back({std::move(name), parent, position, rotation, scale});
  return int(bones_.size()) - 1;
}

int SkeletonData::AddSlot(std::string name, int bone, std::string attachment) {
  if (bone < 0 || bone >= int(bones_.size())) bone = 0;
  slots_.push_back({std::move(name), bone, std::move(attachment)});
  return int(slots_.size()) - 1;
}

void SkeletonData::AddAttachment(const std::string& skin, const std::string& slot, const std::string& name,
                                 SkeletonAttachment attachment) {
  skins_[skin][slot][name] = std::move(attachment);
}

int SkeletonData::FindBone(const std::string& name) const {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return int(i);
  return -1;
}

int SkeletonData::FindSlot(const std::string& name) const {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].name == name) return int(i);
  return -1;
}

const SkeletonAttachment* SkeletonData::Resolve(const std::string& skin, const std::string& slot,
                                                const std::string& name) const {
  if (name.empty()) return nullptr;
  for (const std::string* s : {&skin, static_cast<const std::string*>(nullptr)}) {
    auto sk = skins_.find(s ? *s : std::string(kDefaultSkin));
    if (sk == skins_.end()) continue;
    auto sl = sk->second.find(slot);
    if (sl == sk->second.end()) continue;
    auto a = sl->second.find(name);
    if (a != sl->second.end()) return &a->second;
  }
  return nullptr;
}

}  // namespace engine
