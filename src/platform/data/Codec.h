#pragma once
// How one C++ field type is read from JSON, applied to a fresh copy, copied
// between live objects, and written back. Specialise Codec<F> for a type of your own.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/data/DataTypes.h"
#include "platform/data/ReadContext.h"

namespace engine {

using Json = nlohmann::json;

// The objects of one fresh copy, in the template's order; `base` is where the
// nodes of the file a field came from begin (prefabs nested in prefabs).
struct ApplyContext {
  GameObject* const* nodes = nullptr;
  size_t count = 0;
  size_t base = 0;
};

// Original object -> its copy, for cloning live objects.
struct CloneContext {
  const std::pair<const GameObject*, GameObject*>* map = nullptr;
  size_t count = 0;
  GameObject* Map(const GameObject* original) const {
    for (size_t i = 0; i < count; ++i)
      if (map[i].first == original) return map[i].second;
    return nullptr;
  }
};

class ComponentType;
template <typename T>
bool ComponentTypeIs(const ComponentType& type);  // in ComponentRegistry.h

// Resolved by the prefab reader; outside a prefab they report an error.
int ResolveReference(ReadContext& context, std::string_view reference);
// The object at `node` must end up with a component for which `matches` holds.
void RequireComponent(ReadContext& context, int node, bool (*matches)(const ComponentType&), const char* typeName);
PrefabRef LoadTemplate(ReadContext& context, std::string_view path);
// A relative path inside the assets folder that names an existing file.
bool CheckAssetPath(ReadContext& context, const std::string& path);

// Names for an enum's values in data files; specialise with a static Get()
// returning std::vector<std::pair<std::string, E>>. Without one, numbers only.
template <typename E>
struct EnumNames {
  static std::vector<std::pair<std::string, E>> Get() { return {}; }
};

template <typename F>
struct Codec {
  static_assert(sizeof(F) == 0, "this field type has no Codec: specialise engine::Codec or describe it as a record");
};

// Types whose stored form is the value itself.
template <typename F>
struct PlainCodec {
  using Stored = F;
  static void Apply(const Stored& s, F& out, const ApplyContext&) { out = s; }
  static void Copy(const F& src, F& dst, const CloneContext&) { dst = src; }
};

template <>
struct Codec<int> : PlainCodec<int> {
  static bool Read(const Json& j, int& out, ReadContext& c) {
    if (!j.is_number_integer()) {
      c.Fail("expected a whole number");
      return false;
    }
    if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                               : (j.get<int64_t>() < std::numeric_limits<int>::min() ||
                                  j.get<int64_t>() > std::numeric_limits<int>::max())) {
      c.Fail("number out of range for a 32-bit integer");
      return false;
    }
    out = int(j.get<int64_t>());
    return true;
  }
  static Json Write(const int& v) { return v; }
};

template <>
struct Codec<float> : PlainCodec<float> {
  static bool Read(const Json& j, float& out, ReadContext& c) {
    if (!j.is_number()) {
      c.Fail("expected a number");
      return false;
    }
    double d = j.get<double>();
    if (!std::isfinite(float(d))) {
      c.Fail("number out of range");
      return false;
    }
    out = float(d);
    return true;
  }
  static Json Write(const float& v) { return v; }
};

template <>
struct Codec<double> : PlainCodec<double> {
  static bool Read(const Json& j, double& out, ReadContext& c) {
    if (!j.is_number()) {
      c.Fail("expected a number");
      return false;
    }
    out = j.get<double>();
    return true;
  }
  static Json Write(const double& v) { return v; }
};

template <>
struct Codec<bool> : PlainCodec<bool> {
  static bool Read(const Json& j, bool& out, ReadContext& c) {
    if (!j.is_boolean()) {
      c.Fail("expected true or false");
      return false;
    }
    out = j.get<bool>();
    return true;
  }
  static Json Write(const bool& v) { return v; }
};

template <>
struct Codec<std::string> : PlainCodec<std::string> {
  static bool Read(const Json& j, std::string& out, ReadContext& c) {
    if (!j.is_string()) {
      c.Fail("expected a string");
      return false;
    }
    out = j.get<std::string>();
    return true;
  }
  static Json Write(const std::string& v) { return v; }
};

bool ReadFloats(const Json& j, float* out, int minimum, int maximum, ReadContext& c);

template <>
struct Codec<Vector2> : PlainCodec<Vector2> {
  static bool Read(const Json& j, Vector2& out, ReadContext& c) {
    float v[2] = {0, 0};
    if (!ReadFloats(j, v, 2, 2, c)) return false;
    out = {v[0], v[1]};
    return true;
  }
  static Json Write(const Vector2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Vector3> : PlainCodec<Vector3> {
  static bool Read(const Json& j, Vector3& out, ReadContext& c) {
    float v[3] = {0, 0, 0};
    if (!ReadFloats(j, v, 2, 3, c)) return false;
    out = {v[0], v[1], v[2]};
    return true;
  }
  static Json Write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
};

// Colours: any type with float members r, g, b, a. Written "#RRGGBB" or
// "#RRGGBBAA", or [r, g, b] / [r, g, b, a] with parts from 0 to 1.
bool ReadColour(const Json& j, float out[4], ReadContext& c);

template <typename F>
  requires requires(F f) {
    { f.r } -> std::convertible_to<float>;
    { f.g } -> std::convertible_to<float>;
    { f.b } -> std::convertible_to<float>;
    { f.a } -> std::convertible_to<float>;
  }
struct Codec<F> : PlainCodec<F> {
  static bool Read(const Json& j, F& out, ReadContext& c) {
    float v[4] = {0, 0, 0, 1};
    if (!ReadColour(j, v, c)) return false;
    out.r = v[0];
    out.g = v[1];
    out.b = v[2];
    out.a = v[3];
    return true;
  }
  static Json Write(const F& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <typename E>
  requires std::is_enum_v<E>
struct Codec<E> : PlainCodec<E> {
  static bool Read(const Json& j, E& out, ReadContext& c) {
    if (j.is_number_integer()) {
      out = E(j.get<int64_t>());
      return true;
    }
    if (j.is_string()) {
      for (auto& [name, value] : EnumNames<E>::Get()) {
        if (name == j.get_ref<const std::string&>()) {
          out = value;
          return true;
        }
      }
      c.Fail("unknown value '" + j.get<std::string>() + "'");
      return false;
    }
    c.Fail("expected a name or a whole number");
    return false;
  }
  static Json Write(const E& v) {
    for (auto& [name, value] : EnumNames<E>::Get())
      if (value == v) return name;
    return int64_t(v);
  }
};

template <>
struct Codec<AssetPath> : PlainCodec<AssetPath> {
  static bool Read(const Json& j, AssetPath& out, ReadContext& c) {
    if (j.is_null()) {
      out = {};
      return true;
    }
    if (!j.is_string()) {
      c.Fail("expected an asset path");
      return false;
    }
    out.path = j.get<std::string>();
    return out.path.empty() || CheckAssetPath(c, out.path);
  }
  static Json Write(const AssetPath& v) { return v.path; }
};

template <>
struct Codec<PrefabRef> : PlainCodec<PrefabRef> {
  static bool Read(const Json& j, PrefabRef& out, ReadContext& c) {
    out = {};
    if (j.is_null()) return true;
    if (!j.is_string()) {
      c.Fail("expected the path of a prefab");
      return false;
    }
    out = LoadTemplate(c, j.get_ref<const std::string&>());
    return bool(out);
  }
  static Json Write(const PrefabRef&);
};

void ReportMissingComponent(const GameObject& target, const char* typeName);

// References to objects or components of the same file: {"ref": "Child/Name"},
// {"ref": "#id"}, {"ref": "."} for the file's root, or null.
template <typename T>
struct Codec<Ref<T>> {
  using Stored = int;  // node index in its file, -1 for none
  static bool Read(const Json& j, Stored& out, ReadContext& c) {
    out = -1;
    if (j.is_null()) return true;
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
      c.Fail("expected a reference such as {\"ref\": \"Child/Name\"} or null");
      return false;
    }
    out = ResolveReference(c, j["ref"].get_ref<const std::string&>());
    if constexpr (!std::is_same_v<T, GameObject> && !std::is_same_v<T, Transform>) {
      if (out >= 0) RequireComponent(c, out, &ComponentTypeIs<T>, TypeNameOf<T>());
    }
    return out >= 0;
  }
  static void Apply(const Stored& s, Ref<T>& out, const ApplyContext& a) {
    if (s < 0 || !a.nodes || a.base + size_t(s) >= a.count) {
      out.Reset();
      return;
    }
    GameObject* o = a.nodes[a.base + size_t(s)];
    if (!o) {
      out.Reset();
      return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      out.Reset(o);
    } else {
      T* t = o->GetComponent<T>();
      if (!t) ReportMissingComponent(*o, TypeNameOf<T>());
      out.Reset(t);
    }
  }
  static void Copy(const Ref<T>& src, Ref<T>& dst, const CloneContext& c) {
    T* target = src.Get();
    if (!target) {
      dst.Reset();
      return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      GameObject* m = c.Map(target);
      dst.Reset(m ? m : target);
    } else {
      GameObject* m = c.Map(&target->gameObject());
      if (!m) {
        dst.Reset(target);  // outside the copied tree: the copy shares it
        return;
      }
      // The same one among the components of its type, in order.
      int ordinal = 0;
      for (auto& c : target->gameObject().components()) {
        if (c.get() == target) break;
        if (dynamic_cast<T*>(c.get())) ++ordinal;
      }
      T* match = nullptr;
      for (auto& c : m->components()) {
        if (T* t = dynamic_cast<T*>(c.get()); t && ordinal-- == 0) {
          match = t;
          break;
        }
      }
      dst.Reset(match);
    }
  }
  static Json Write(const Ref<T>&) { return nullptr; }
};

template <typename X>
struct Codec<std::vector<X>> {
  using Inner = Codec<X>;
  using Stored = std::vector<typename Inner::Stored>;
  static bool Read(const Json& j, Stored& out, ReadContext& c) {
    if (!j.is_array()) {
      c.Fail("expected a list");
      return false;
    }
    out.clear();
    out.reserve(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      ReadContext::Scope scope(c, i);
      typename Inner::Stored item{};
      if (Inner::Read(j[i], item, c)) {
        out.push_back(std::move(item));
      } else {
        ok = false;
      }
    }
    return ok;
  }
  static void Apply(const Stored& s, std::vector<X>& out, const ApplyContext& a) {
    out.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      if constexpr (std::is_same_v<X, bool>) {
        out[i] = s[i];
      } else {
        Inner::Apply(s[i], out[i], a);
      }
    }
  }
  static void Copy(const std::vector<X>& src, std::vector<X>& dst, const CloneContext& c) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
      if constexpr (std::is_same_v<X, bool>) {
        dst[i] = src[i];
      } else {
        Inner::Copy(src[i], dst[i], c);
      }
    }
  }
  static Json Write(const std::vector<X>& v) {
    Json out = Json::array();
    for (size_t i = 0; i < v.size(); ++i) {
      if constexpr (std::is_same_v<X, bool>) {
        out.push_back(bool(v[i]));
      } else {
        out.push_back(Inner::Write(v[i]));
      }
    }
    return out;
  }
};

}  // namespace engine
