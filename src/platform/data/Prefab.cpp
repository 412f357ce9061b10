/*
 * Turns prefab and scene JSON into flat arrays of nodes and components, and makes live objects
 * from those arrays or from objects that already exist. Loading goes through LoadFile, which runs
 * a PrefabBuilder over the document: the tree is collected first, then values are read, then
 * references to components are checked. While that runs, context.prefab points at the builder, so
 * ResolveReference and RequireComponent can reach it from inside field codecs. Copying has two
 * passes, objects with their components first and field values second, so a field may refer to an
 * object later in the tree. Both kinds of copy run inside a lifecycle batch and return null if the
 * new root did not survive the end of it.
 */
#include "platform/data/Prefab.h"

#include <map>

#include "platform/core/Engine.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"

namespace engine {

namespace {
// Prefabs being read right now, innermost last: templates naming each other get
// the unfinished one; a prefab nested inside itself is a cycle.
struct Reading {
  std::string path;
  std::shared_ptr<Prefab> prefab;
};
// One stack shared by nested loads: reading a file can load another through CollectNested or
// LoadTemplate, and the inner load must see which outer ones are still open.
std::vector<Reading>& ReadingNow() {
  static std::vector<Reading> stack;
  return stack;
}

constexpr const char* kNodeKeys[] = {"name", "id", "tag", "layer", "active", "position", "rotation", "scale",
                                     "components", "children"};
// No "components" or "children" here: a nested prefab's contents come from its own file, and the
// place that uses it may change only the root's placement.
constexpr const char* kNestedKeys[] = {"prefab", "name", "id", "tag", "layer", "active", "position", "rotation", "scale"};

template <size_t N>
bool Known(const std::string& key, const char* const (&keys)[N]) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

// The empty parent is the file's root, so its children get "Hand" and not "/Hand".
std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}
}  // namespace

// Reads one file into a Prefab: first the tree (indices, paths, ids, nested
// prefabs), then each object's own values and components.
class PrefabBuilder {
 public:
  PrefabBuilder(Prefab& prefab, ReadContext& context) : p_(prefab), c_(context) {}

  void ReadPrefab(const Json& doc) {
    if (!doc.is_object()) {
      c_.Fail("expected an object (the prefab's root)");
      return;
    }
    // The root's own path is empty, so references are written relative to it: in a root "Player"
    // with a child "Hand" that holds "Knife", the knife is "Hand/Knife".
    Collect(doc, -1, "", true);
    ReadNodes();
    CheckRequirements();
  }

  void ReadScene(const Json& doc) {
    if (!doc.is_object() || !doc.contains("objects")) {
      c_.Fail("expected an object with a list \"objects\"");
      return;
    }
    for (auto& [key, value] : doc.items()) {
      if (key != "objects") c_.Fail(key, "unknown member '" + key + "'");
    }
    const Json& objects = doc["objects"];
    ReadContext::Scope scope(c_, "objects");
    if (!objects.is_array()) {
      c_.Fail("expected a list of objects");
      return;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
      ReadContext::Scope item(c_, i);
      // A scene has no single root, so each top-level object puts its name into the paths:
      // "Player/Hand", not "Hand".
      Collect(objects[i], -1, "", false);
    }
    ReadNodes();
    CheckRequirements();
  }

  // Only notes the demand along with the current JSON path, because the target's components may
  // not have been read yet. The node must be an index that Resolve returned, never -1, since
  // CheckRequirements indexes with it directly.
  void Require(int node, bool (*matches)(const ComponentType&), const char* typeName) {
    requirements_.push_back({node, matches, typeName, c_.path()});
  }

  // Turns a reference into a node index: empty or "." is node 0, "#x" looks up the id x, and the
  // rest is a path of names. Returns -1 after reporting a failure. It depends on Collect having
  // filled both maps, which is why values are read only after the whole tree is known.
  int Resolve(std::string_view ref) {
    if (ref.empty() || ref == ".") {
      if (!p_.nodes_.empty()) return 0;
    } else if (ref.front() == '#') {
      auto it = ids_.find(std::string(ref.substr(1)));
      if (it != ids_.end()) return it->second;
    } else {
      auto it = paths_.find(std::string(ref));
      if (it != paths_.end()) {
        if (it->second >= 0) return it->second;
        c_.Fail("the reference '" + std::string(ref) + "' names more than one object; give the target an \"id\"");
        return -1;
      }
    }
    c_.Fail("dangling reference: no object '" + std::string(ref) + "' in this file");
    return -1;
  }

 private:
  struct Pending {
    // Points into the parsed document, which LoadFile keeps alive for as long as the builder.
    const Json* json;
    std::string jsonPath;
    uint32_t node;
  };

  struct Requirement {
    int node;
    bool (*matches)(const ComponentType&);
    const char* typeName;
    std::string jsonPath;
  };

  // References to components are checked once every object's components are known.
  void CheckRequirements() {
    // Reports at the path where the reference was written, not at the object that lacks the
    // component, since the reference is what has to be corrected.
    for (const Requirement& r : requirements_) {
      const Prefab::Node& n = p_.nodes_[size_t(r.node)];
      bool found = false;
      for (uint32_t k = 0; k < n.componentCount && !found; ++k)
        found = r.matches(*p_.components_[n.firstComponent + k].type);
      if (!found) {
        ReadContext::At at(c_, r.jsonPath);
        c_.Fail("dangling reference: the object '" + n.name + "' has no " + r.typeName);
      }
    }
  }

  void AddPath(const std::string& path, int index) {
    auto [it, fresh] = paths_.emplace(path, index);
    // A repeated path turns into -2 and stays so for further repeats. Being negative, it lets
    // Resolve tell an ambiguous path from an absent one; two siblings named "Knife" are an error
    // only if something refers to them by path.
    if (!fresh) it->second = -2;
  }

  void AddId(const Json& node, int index) {
    if (!node.contains("id")) return;
    ReadContext::Scope scope(c_, "id");
    if (!node["id"].is_string() || node["id"].get_ref<const std::string&>().empty()) {
      c_.Fail("expected a non-empty string");
      return;
    }
    // The first object keeps the id; a second use is reported at once, even when nothing refers to
    // it.
    if (!ids_.emplace(node["id"].get<std::string>(), index).second)
      c_.Fail("the id '" + node["id"].get<std::string>() + "' is used twice");
  }

  // Adds the node and its descendants in depth-first order, so a parent comes before its children
  // and a subtree is one unbroken index range. Copying relies on both. Values wait in pending_,
  // except those of nested prefabs, which are complete when copied in.
  void Collect(const Json& node, int parent, const std::string& parentPath, bool fileRoot) {
    if (!node.is_object()) {
      c_.Fail("expected an object");
      return;
    }
    if (node.contains("prefab")) {
      CollectNested(node, parent, parentPath, fileRoot);
      return;
    }
    uint32_t index = uint32_t(p_.nodes_.size());
    p_.nodes_.emplace_back();
    // Nodes are reached by index throughout, because the recursion below grows the vector and
    // would leave a reference dangling.
    p_.nodes_[index].parent = parent;
    if (parent < 0) p_.roots_.push_back(index);
    pending_.push_back({&node, c_.path(), index});

    // Needed now only to build paths; a missing or mistyped name is reported later, by ReadNode
    // and ReadPlacement.
    std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
    std::string path = fileRoot ? "" : JoinPath(parentPath, name);
    if (!fileRoot) AddPath(path, int(index));
    AddId(node, int(index));

    if (node.contains("children")) {
      ReadContext::Scope scope(c_, "children");
      const Json& children = node["children"];
      if (!children.is_array()) {
        c_.Fail("expected a list of objects");
      } else {
        for (size_t i = 0; i < children.size(); ++i) {
          ReadContext::Scope item(c_, i);
          Collect(children[i], int(index), path, false);
        }
      }
    }
    // One past the last descendant. A root at 0 with two leaf children gets 3, and its first
    // child, at 1, gets 2.
    p_.nodes_[index].subtreeEnd = uint32_t(p_.nodes_.size());
  }

  // {"prefab": "prefabs/Knife", ...placement}: the other file's tree, copied in.
  void CollectNested(const Json& node, int parent, const std::string& parentPath, bool fileRoot) {
    const Json& ref = node["prefab"];
    if (!ref.is_string()) {
      c_.Fail("prefab", "expected the path of a prefab");
      return;
    }
    std::string target = ref.get<std::string>();
    // A nested tree is copied on the spot, so an unfinished file cannot be used here as it can in
    // LoadTemplate. If A nests B and B nests A, the message shows "A -> B -> A".
    for (const Reading& r : ReadingNow()) {
      if (r.path == target) {
        std::string chain;
        for (const Reading& s : ReadingNow()) chain += s.path + " -> ";
        c_.Fail("prefab", "reference cycle: " + chain + target);
        return;
      }
    }
    std::shared_ptr<const Prefab> nested = Resources::Load<Prefab>(target);
    if (!nested || !nested->complete_) {
      c_.Fail("prefab", "the prefab '" + target + "' did not load");
      return;
    }
    for (auto& [key, value] : node.items()) {
      if (!Known(key, kNestedKeys)) c_.Fail(key, "unknown member '" + key + "' (a nested prefab takes only its placement)");
    }
    uint32_t offset = uint32_t(p_.nodes_.size());
    uint32_t componentOffset = uint32_t(p_.components_.size());
    size_t end = nested->nodes_.empty() ? 0 : nested->nodes_[0].subtreeEnd;
    std::vector<std::string> names(end);
    for (size_t i = 0; i < end; ++i) {
      // Indices in the copy shift by the number of nodes already present. With offset 5, the
      // nested node 2 whose parent is 1 becomes node 7 with parent 6; the nested root takes the
      // parent from the outer file instead.
      Prefab::Node n = nested->nodes_[i];
      n.parent = i == 0 ? parent : n.parent + int(offset);
      n.subtreeEnd += offset;
      // The components are appended again here, so the range must start at this file's current
      // end, not where it was in the nested file.
      n.firstComponent = uint32_t(p_.components_.size());
      for (uint32_t k = 0; k < nested->nodes_[i].componentCount; ++k) {
        Prefab::ComponentEntry e = nested->components_[nested->nodes_[i].firstComponent + k];
        // Field values still hold node indices counted from the file they were read in; base says
        // where that file's nodes start now. It adds up over levels: an entry with base 2, nested
        // at offset 5, ends with 7.
        e.base += offset;
        p_.components_.push_back(std::move(e));
      }
      p_.nodes_.push_back(std::move(n));
    }
    (void)componentOffset;
    if (end == 0) return;
    if (parent < 0) p_.roots_.push_back(offset);
    Prefab::Node& root = p_.nodes_[offset];
    // Must come before the paths are built, since the placement may rename the root. Members it
    // leaves out keep the nested file's values.
    ReadPlacement(node, root);
    // Paths into the copied tree follow the names as they are now.
    for (size_t i = 0; i < end; ++i) {
      const Prefab::Node& n = p_.nodes_[offset + i];
      // A parent's entry is already filled because parents come first. A prefab with a child
      // "Blade", placed under "Hand" with the name "Sword", gives "Hand/Sword" and
      // "Hand/Sword/Blade".
      names[i] = i == 0 ? (fileRoot ? "" : JoinPath(parentPath, n.name))
                        : JoinPath(names[size_t(n.parent) - offset], n.name);
      if (!(i == 0 && fileRoot)) AddPath(names[i], int(offset + i));
    }
    // Only the id written at the placement counts in this file; ids from inside the nested file
    // are not taken over, so its inner objects are reached by path.
    AddId(node, int(offset));
  }

  void ReadNodes() {
    for (const Pending& pending : pending_) {
      // Restores the JSON path saved by Collect, so that problems are reported at the object and
      // not at the top of the document.
      ReadContext::At at(c_, pending.jsonPath);
      ReadNode(*pending.json, pending.node);
    }
  }

  // Overwrites only the members that are present, which serves both a new node with its defaults
  // and a nested root with inherited values. A bad member is reported and the rest are still read.
  void ReadPlacement(const Json& json, Prefab::Node& n) {
    if (json.contains("name")) {
      if (json["name"].is_string()) {
        n.name = json["name"].get<std::string>();
      } else {
        c_.Fail("name", "expected a string");
      }
    }
    if (json.contains("tag")) {
      if (json["tag"].is_string() && !json["tag"].get_ref<const std::string&>().empty()) {
        n.tag = json["tag"].get<std::string>();
      } else {
        c_.Fail("tag", "expected a non-empty string");
      }
    }
    if (json.contains("layer")) {
      ReadContext::Scope scope(c_, "layer");
      // Read into a local first, so an out-of-range number never reaches the node.
      int layer = 0;
      if (Codec<int>::Read(json["layer"], layer, c_)) {
        if (layer < 0 || layer > 31) {
          c_.Fail("layers go from 0 to 31");
        } else {
          n.layer = layer;
        }
      }
    }
    if (json.contains("active")) {
      ReadContext::Scope scope(c_, "active");
      Codec<bool>::Read(json["active"], n.active, c_);
    }
    if (json.contains("position")) {
      ReadContext::Scope scope(c_, "position");
      Codec<Vector3>::Read(json["position"], n.position, c_);
    }
    if (json.contains("rotation")) {
      // Degrees about z, or [x, y, z] Euler angles.
      ReadContext::Scope scope(c_, "rotation");
      const Json& r = json["rotation"];
      if (r.is_number()) {
        n.rotation = QuaternionFromEuler({0.0f, 0.0f, r.get<float>()});
      } else {
        Vector3 euler{0.0f};
        if (Codec<Vector3>::Read(r, euler, c_)) n.rotation = QuaternionFromEuler(euler);
      }
    }
    if (json.contains("scale")) {
      ReadContext::Scope scope(c_, "scale");
      const Json& s = json["scale"];
      if (s.is_number()) {
        // One number scales all three axes alike.
        n.scale = Vector3(s.get<float>());
      } else {
        Codec<Vector3>::Read(s, n.scale, c_);
        // A flat scale such as [2, 3] ends as (2, 3, 1), so depth is left unscaled.
        if (s.is_array() && s.size() == 2) n.scale.z = 1.0f;
      }
    }
  }

  void ReadNode(const Json& json, uint32_t index) {
    for (auto& [key, value] : json.items()) {
      if (!Known(key, kNodeKeys)) c_.Fail(key, "unknown member '" + key + "'");
    }
    Prefab::Node& n = p_.nodes_[index];
    if (!json.contains("name")) c_.Fail("missing field 'name'");
    ReadPlacement(json, n);
    // Components of one node must lie side by side, as only a start and a count are stored. That
    // holds because this node's list is read to its end before the next node begins.
    n.firstComponent = uint32_t(p_.components_.size());
    n.componentCount = 0;
    if (!json.contains("components")) return;
    ReadContext::Scope scope(c_, "components");
    const Json& list = json["components"];
    if (!list.is_array()) {
      c_.Fail("expected a list of components");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      ReadContext::Scope item(c_, i);
      Prefab::ComponentEntry entry;
      // A component that fails is left out and the loop goes on, so one load can report the
      // problems of the whole file. LoadFile then refuses the prefab, because the context holds
      // errors.
      if (ReadComponent(list[i], entry)) {
        p_.components_.push_back(std::move(entry));
        ++p_.nodes_[index].componentCount;
      }
    }
  }

  // Fills the entry with the type, the enabled flag and the parsed field values; no component is
  // created here. After most errors it keeps checking, and returns false at the end.
  bool ReadComponent(const Json& json, Prefab::ComponentEntry& entry) {
    if (!json.is_object()) {
      c_.Fail("expected an object such as {\"type\": \"Name\", \"fields\": {...}}");
      return false;
    }
    if (!json.contains("type")) {
      c_.Fail("missing field 'type'");
      return false;
    }
    if (!json["type"].is_string()) {
      c_.Fail("type", "expected a string");
      return false;
    }
    const std::string& typeName = json["type"].get_ref<const std::string&>();
    entry.type = ComponentRegistry::Find(typeName);
    if (!entry.type) {
      c_.Fail("type", "unknown component '" + typeName + "'");
      return false;
    }
    bool ok = true;
    for (auto& [key, value] : json.items()) {
      if (key != "type" && key != "enabled" && key != "fields") {
        c_.Fail(key, "unknown member '" + key + "'");
        ok = false;
      }
    }
    if (json.contains("enabled")) {
      ReadContext::Scope scope(c_, "enabled");
      ok = Codec<bool>::Read(json["enabled"], entry.enabled, c_) && ok;
    }
    if (!json.contains("fields")) return ok;
    ReadContext::Scope scope(c_, "fields");
    const Json& fields = json["fields"];
    if (!fields.is_object()) {
      c_.Fail("expected an object of field values");
      return false;
    }
    for (auto& [key, value] : fields.items()) {
      if (!entry.type->FindField(key)) {
        c_.Fail(key, "unknown field '" + key + "' of " + typeName);
        ok = false;
      }
    }
    // Values are set in the order the type binds them, so a setter may rely on earlier fields.
    for (auto& binding : entry.type->fields()) {
      // A field the file leaves out is not stored, so each copy keeps the value the component was
      // created with.
      if (!fields.contains(binding->name())) continue;
      ReadContext::Scope field(c_, binding->name());
      std::unique_ptr<StoredField<Component>> stored = binding->Read(fields[binding->name()], c_);
      if (!stored) {
        ok = false;
        continue;
      }
      // Kept in binding order as well, and ApplyRange goes through them in the same order.
      entry.fields.push_back(std::move(stored));
    }
    return ok;
  }

  Prefab& p_;
  ReadContext& c_;
  std::vector<Pending> pending_;
  std::map<std::string, int> paths_;
  std::map<std::string, int> ids_;
  std::vector<Requirement> requirements_;
};

// Works only while a builder is attached to the context; a reference in any other data file is
// reported and gives -1.
int ResolveReference(ReadContext& context, std::string_view reference) {
  if (!context.prefab) {
    context.Fail("references to objects are allowed only in prefabs and scenes");
    return -1;
  }
  return context.prefab->Resolve(reference);
}

void RequireComponent(ReadContext& context, int node, bool (*matches)(const ComponentType&), const char* typeName) {
  if (context.prefab) context.prefab->Require(node, matches, typeName);
}

PrefabRef LoadTemplate(ReadContext& context, std::string_view path) {
  std::string target(path);
  if (!AssetFiles::IsSafeRelativePath(target)) {
    context.Fail("the prefab path '" + target + "' leaves the assets folder");
    return {};
  }
  // Unlike nesting, a template may name a file that is still being read, because only a pointer is
  // kept and nothing is copied from it yet. Should that file fail in the end, its complete_ flag
  // stays false and Build refuses to copy it.
  for (const Reading& r : ReadingNow()) {
    if (r.path == target) return PrefabRef(r.prefab);  // finished later
  }
  std::shared_ptr<const Prefab> p = Resources::Load<Prefab>(target);
  if (!p) {
    context.Fail("the template '" + target + "' did not load");
    return {};
  }
  return PrefabRef(p);
}

Json Codec<PrefabRef>::Write(const PrefabRef& v) { return v ? Json(v->path()) : Json(nullptr); }

namespace {
std::shared_ptr<const Prefab> LoadFile(const std::string& path, bool scene,
                                       void (PrefabBuilder::*read)(const Json&)) {
  std::string file = path + ".json";
  ReadContext context(file);
  auto prefab = std::make_shared<Prefab>();
  Json doc;
  if (!AssetFiles::ReadJson(file, doc, context)) {
    context.LogErrors();
    return nullptr;
  }
  // Pushed only once the JSON has parsed, so the early return above leaves the stack balanced. The
  // entry must stay until the read is over, as cycle detection and templates depend on it.
  ReadingNow().push_back({path, prefab});
  PrefabBuilder builder(*prefab, context);
  context.prefab = &builder;
  (builder.*read)(doc);
  ReadingNow().pop_back();
  context.LogErrors();  // warnings too, for a prefab that loads
  // Errors reject the whole prefab; there is no partly loaded result.
  if (!context.ok()) return nullptr;
  (void)scene;
  return prefab;
}
}  // namespace

std::shared_ptr<const Prefab> Prefab::Load(const std::string& path) {
  auto p = LoadFile(path, false, &PrefabBuilder::ReadPrefab);
  if (p) {
    // The object was created non-const in LoadFile, so changing it through this cast is allowed.
    // The path and complete_ are set last, once reading has succeeded.
    auto* m = const_cast<Prefab*>(p.get());
    m->path_ = path;
    m->complete_ = true;
    // Room for one copy's object pointers, so Build's resize need not allocate. A scene goes
    // without it, as CreateRoot fills a vector owned by the caller.
    m->scratch_.reserve(m->nodes_.size());
  }
  return p;
}

std::shared_ptr<const Prefab> Prefab::LoadScene(const std::string& path) {
  auto p = LoadFile(path, true, &PrefabBuilder::ReadScene);
  if (p) {
    auto* m = const_cast<Prefab*>(p.get());
    m->path_ = path;
    m->complete_ = true;
  }
  return p;
}

const std::string& Prefab::rootName() const {
  static const std::string none;
  return nodes_.empty() ? none : nodes_[0].name;
}

size_t Prefab::rootObjectCount(size_t index) const {
  if (index >= roots_.size()) return 0;
  // Counts the root itself too: roots at 0 and 3 with ends 3 and 5 hold 3 and 2 objects.
  return nodes_[roots_[index]].subtreeEnd - roots_[index];
}

// --- copies -----------------------------------------------------------------

void Prefab::CreateRange(size_t begin, size_t end, GameObject** out, Transform* parent, bool hold) const {
  Engine& engine = Engine::Current();
  for (size_t i = begin; i < end; ++i) {
    const Node& n = nodes_[i];
    // Only the first node uses the given parent; the parents of the others have lower indices
    // within the range and are already in `out`.
    Transform* under = i == begin ? parent : &out[size_t(n.parent)]->transform();
    GameObject* o = engine.CreateObject(n.name, under);
    if (!n.active || (hold && i == begin)) o->SetActive(false);
    if (n.tag != "Untagged") o->SetTag(n.tag);
    if (n.layer != 0) o->SetLayer(n.layer);
    Transform& t = o->transform();
    t.SetLocalPosition(n.position);
    t.SetLocalRotation(n.rotation);
    t.SetLocalScale(n.scale);
    for (uint32_t k = 0; k < n.componentCount; ++k) {
      const ComponentEntry& entry = components_[n.firstComponent + k];
      Component* c = entry.type->AddTo(*o);
      if (!entry.enabled) c->SetEnabled(false);
    }
    out[i] = o;
  }
}

// Second pass, to run only once every object that fields may refer to is in `out`.
void Prefab::ApplyRange(size_t begin, size_t end, GameObject* const* out) const {
  for (size_t i = begin; i < end; ++i) {
    GameObject* o = out[i];
    // Finish covers all nodes, including those of roots that were not created; their slots are
    // null.
    if (!o) continue;
    const Node& n = nodes_[i];
    auto& list = o->components();
    // The file's component k is the object's component k + 1, because slot 0 belongs to the
    // component every object starts with. The match is by position alone, so the order must not
    // change between CreateRange and this pass.
    for (uint32_t k = 0; k < n.componentCount && k + 1 < list.size(); ++k) {
      const ComponentEntry& entry = components_[n.firstComponent + k];
      ApplyContext context{out, nodes_.size(), entry.base};
      Component& c = *list[k + 1];
      for (auto& f : entry.fields) f->Apply(c, context);
    }
  }
}

// Copies the first root's tree. The position and rotation are given together or not at all, and
// replace the root's placement from the file before any field is applied.
GameObject* Prefab::Build(Transform* parent, const Vector3* position, const Quaternion* rotation) const {
  if (!complete_ || nodes_.empty()) {
    Log::Error(Format("The prefab '{0}' cannot be copied: it did not load", path_));
    return nullptr;
  }
  Engine& engine = Engine::Current();
  std::vector<GameObject*> local;
  // The shared scratch array serves one copy at a time. If a setter run by ApplyRange copies this
  // same prefab, the inner copy takes a local array, or it would overwrite the pointers the outer
  // one is still using.
  bool own = !scratchBusy_;
  GameObject** out;
  if (own) {
    scratchBusy_ = true;
    scratch_.resize(nodes_.size());
    out = scratch_.data();
  } else {
    local.resize(nodes_.size());
    out = local.data();
  }
  size_t end = nodes_[0].subtreeEnd;
  engine.BeginLifecycleBatch();
  CreateRange(0, end, out, parent, false);
  if (position) out[0]->transform().SetPositionAndRotation(*position, *rotation);
  ApplyRange(0, end, out);
  GameObject* root = out[0];
  // Noted while the root surely exists: ending the batch may destroy it, and after that even
  // asking the pointer for its slot would be invalid.
  uint32_t slot = root->Slot(), generation = root->Generation();
  // From here on only the root pointer and its two numbers are used, so a copy started while the
  // batch ends may take the scratch array.
  if (own) scratchBusy_ = false;
  engine.EndLifecycleBatch();
  return Object::IsAlive(slot, generation) ? root : nullptr;
}

GameObject* Prefab::Instantiate(Transform* parent) const { return Build(parent, nullptr, nullptr); }

GameObject* Prefab::Instantiate(Transform* parent, const Vector3& position, const Quaternion& rotation) const {
  return Build(parent, &position, &rotation);
}

// Creates one top-level object with its subtree, so a scene can be built in steps. Pass the same
// vector for each root, then call Finish once; an index past the last root does nothing.
void Prefab::CreateRoot(size_t index, std::vector<GameObject*>& out, bool hold) const {
  if (index >= roots_.size()) return;
  out.resize(nodes_.size());
  size_t begin = roots_[index];
  CreateRange(begin, nodes_[begin].subtreeEnd, out.data(), nullptr, hold);
}

// Applies field values after the roots exist, so references between different roots find their
// targets. `held` must match the hold given to CreateRoot, or held roots stay inactive.
void Prefab::Finish(const std::vector<GameObject*>& out, bool held) const {
  if (out.size() < nodes_.size()) return;
  ApplyRange(0, nodes_.size(), out.data());
  if (!held) return;
  Engine& engine = Engine::Current();
  engine.BeginLifecycleBatch();
  for (uint32_t r : roots_) {
    // A root that the file marks inactive stays so; the others wake in one batch, after all fields
    // are set.
    if (out[r] && nodes_[r].active) out[r]->SetActive(true);
  }
  engine.EndLifecycleBatch();
}

GameObject* Instantiate(const Prefab& original, Transform* parent) { return original.Instantiate(parent); }
GameObject* Instantiate(const Prefab& original, Transform* parent, const Vector3& position,
                        const Quaternion& rotation) {
  return original.Instantiate(parent, position, rotation);
}
GameObject* Instantiate(const Prefab& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  return original.Instantiate(parent, position, rotation);
}
GameObject* Instantiate(const PrefabRef& original, Transform* parent) {
  // Checked here because operator-> on an empty reference would give a null pointer to call
  // through.
  if (!original) {
    Log::Error("Instantiate was given no prefab");
    return nullptr;
  }
  return original->Instantiate(parent);
}
GameObject* Instantiate(const PrefabRef& original, Transform* parent, const Vector3& position,
                        const Quaternion& rotation) {
  if (!original) {
    Log::Error("Instantiate was given no prefab");
    return nullptr;
  }
  return original->Instantiate(parent, position, rotation);
}

// --- copies of live objects -------------------------------------------------

namespace {
// Field copying put off until the whole tree exists.
struct CloneJob {
  const Component* source;
  Component* copy;
  const ComponentType* type;
};

// Copies the object and its descendants without field values, and records each original with its
// copy in `map` and each pair of components in `jobs`.
GameObject* CloneTree(Engine& engine, const GameObject& original, Transform* parent,
                      std::vector<std::pair<const GameObject*, GameObject*>>& map, std::vector<CloneJob>& jobs) {
  GameObject* o = engine.CreateObject(original.name(), parent);
  if (!original.activeSelf()) o->SetActive(false);
  o->SetTag(original.tag());
  o->SetLayer(original.layer());
  const Transform& from = original.transform();
  o->transform().SetLocalPosition(from.localPosition());
  o->transform().SetLocalRotation(from.localRotation());
  o->transform().SetLocalScale(from.localScale());
  map.emplace_back(&original, o);
  for (auto& c : original.components()) {
    // Each new object already has its transform, and the placement was copied above.
    if (dynamic_cast<const Transform*>(c.get())) continue;
    // Looked up by the component's dynamic type; one that is not registered is logged and left
    // out, and the rest of the object is still copied.
    const ComponentType* type = ComponentRegistry::Find(std::type_index(typeid(*c)));
    if (!type) {
      Log::Error(Format("Cannot copy the {0} of '{1}': its type is not registered", c->TypeName(), original.name()));
      continue;
    }
    Component* copy = type->AddTo(*o);
    if (!c->enabled()) copy->SetEnabled(false);
    jobs.push_back({c.get(), copy, type});
  }
  for (Transform* child : from.children()) CloneTree(engine, child->gameObject(), &o->transform(), map, jobs);
  return o;
}

GameObject* CloneObject(const GameObject& original, Transform* parent, const Vector3* position,
                        const Quaternion* rotation) {
  Engine& engine = Engine::Current();
  std::vector<std::pair<const GameObject*, GameObject*>> map;
  std::vector<CloneJob> jobs;
  engine.BeginLifecycleBatch();
  GameObject* root = CloneTree(engine, original, parent, map, jobs);
  if (position) root->transform().SetPositionAndRotation(*position, *rotation);
  // Built after CloneTree because the map grows during the recursion and its storage may move. The
  // pairs let a field that refers to an object inside the original tree be matched with that
  // object's copy.
  CloneContext context{map.data(), map.size()};
  for (const CloneJob& job : jobs) {
    for (auto& f : job.type->fields()) f->Copy(*job.source, *job.copy, context);
  }
  uint32_t slot = root->Slot(), generation = root->Generation();
  engine.EndLifecycleBatch();
  return Object::IsAlive(slot, generation) ? root : nullptr;
}
}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
  return CloneObject(original, parent, nullptr, nullptr);
}
GameObject* Instantiate(const GameObject& original, Transform* parent, const Vector3& position,
                        const Quaternion& rotation) {
  return CloneObject(original, parent, &position, &rotation);
}

}  // namespace engine
