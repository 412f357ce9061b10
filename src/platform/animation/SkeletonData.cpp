/*
 * Reads and holds the description of a figure: bones, slots and skins, linked by index and by
 * name. Read goes through the JSON in that order, since slots look up bones and skins look up
 * slots, and it stores what it finds through the same Add methods that code-made figures use. The
 * readers report bad references as errors, while AddBone and AddSlot quietly replace a bad index.
 * Resolve is the lookup used afterwards to find what a slot shows.
 */
#include "platform/animation/SkeletonData.h"

#include "platform/data/AssetFiles.h"
#include "platform/data/Members.h"

namespace engine {

namespace {

// A member that is a number (both parts) or [x, y]; absent leaves `out` as it is.
bool ReadPair(const Json& object, const char* key, glm::vec2& out, ReadContext& c) {
  float pair[2] = {out.x, out.y};
  if (!ReadNumberOrPair(object, key, pair, c)) return false;
  out = {pair[0], pair[1]};
  return true;
}

// A member that must be a non-empty text.
bool ReadName(const Json& object, const char* key, std::string& out, ReadContext& c) {
  if (!ReadRequiredMember(object, key, out, c)) return false;
  if (!out.empty()) return true;
  c.Fail(key, "expected a name");
  return false;
}

// Checks the whole bone before adding it, so a refused one leaves the data unchanged.
bool ReadBone(const Json& b, SkeletonData& d, ReadContext& c) {
  SkeletonBone bone;
  std::string parent;
  if (!ExpectObject(b, c) || !ReadName(b, "name", bone.name, c) || !ReadMember(b, "parent", parent, c) ||
      !ReadMember(b, "rotation", bone.rotation, c) || !ReadPair(b, "position", bone.position, c) ||
      !ReadPair(b, "scale", bone.scale, c))
    return false;
  if (d.FindBone(bone.name) >= 0) {
    c.Fail("name", "the bone '" + bone.name + "' is defined twice");
    return false;
  }
  // Only bones already added can be found, so a bone cannot name itself or a later one and no loop
  // can form. An empty or absent parent gives -1, a top bone; a figure may have several.
  int p = parent.empty() ? -1 : d.FindBone(parent);
  if (!parent.empty() && p < 0) {
    c.Fail("parent", "the parent must be a bone defined before");
    return false;
  }
  d.AddBone(bone.name, p, bone.position, bone.rotation, bone.scale);
  return true;
}

// The bone's name is turned into its index here. The attachment name is not checked against the
// skins: it may be absent, or exist only in some of them.
bool ReadSlot(const Json& s, SkeletonData& d, ReadContext& c) {
  std::string name, bone, attachment;
  if (!ExpectObject(s, c) || !ReadName(s, "name", name, c) || !ReadName(s, "bone", bone, c) ||
      !ReadMember(s, "attachment", attachment, c))
    return false;
  if (d.FindSlot(name) >= 0) {
    c.Fail("name", "the slot '" + name + "' is defined twice");
    return false;
  }
  int b = d.FindBone(bone);
  if (b < 0) {
    c.Fail("bone", "no bone '" + bone + "'");
    return false;
  }
  d.AddSlot(name, b, attachment);
  return true;
}

// Stops at the first part that fails. Only the sprite is required; the other parts keep the
// defaults of SkeletonAttachment.
bool ReadAttachment(const Json& a, SkeletonAttachment& att, ReadContext& c) {
  return ExpectObject(a, c) && ReadName(a, "sprite", att.sprite, c) && ReadPair(a, "position", att.position, c) &&
         ReadMember(a, "rotation", att.rotation, c) && ReadPair(a, "scale", att.scale, c) &&
         ReadPair(a, "pivot", att.pivot, c);
}

// "skin": {"slot": {"name": {attachment}}}
bool ReadSkin(const std::string& skin, const Json& slots, SkeletonData& d, ReadContext& c) {
  if (!slots.is_object()) {
    c.Fail("expected an object of slots and their attachments");
    return false;
  }
  for (auto sl = slots.begin(); sl != slots.end(); ++sl) {
    // Each scope adds its key to the path in error messages while it lives, so a fault deep in a
    // skin is reported with its slot and attachment.
    ReadContext::Scope inSlot(c, sl.key());
    // This check relies on the slots having been read before the skins.
    if (d.FindSlot(sl.key()) < 0) {
      c.Fail("no slot '" + sl.key() + "'");
      return false;
    }
    if (!sl.value().is_object()) {
      c.Fail("expected an object of named attachments");
      return false;
    }
    for (auto a = sl.value().begin(); a != sl.value().end(); ++a) {
      ReadContext::Scope inAttachment(c, a.key());
      SkeletonAttachment att;
      if (!ReadAttachment(a.value(), att, c)) return false;
      d.AddAttachment(skin, sl.key(), a.key(), att);
    }
  }
  return true;
}

}  // namespace

std::shared_ptr<SkeletonData> SkeletonData::Read(const Json& j, ReadContext& c) {
  if (!ExpectObject(j, c)) return nullptr;
  // Filled step by step but returned only when everything was read; after a failure the partial
  // figure is dropped and the caller gets null.
  auto d = std::make_shared<SkeletonData>();
  if (!ReadEach(j, "bones", Need::NonEmpty, c, [&](const Json& b, ReadContext& c) { return ReadBone(b, *d, c); }) ||
      !ReadEach(j, "slots", Need::Optional, c, [&](const Json& s, ReadContext& c) { return ReadSlot(s, *d, c); }))
    return nullptr;
  if (const Json* skins = FindMember(j, "skins")) {
    ReadContext::Scope inSkins(c, "skins");
    if (!skins->is_object()) {
      c.Fail("expected an object of named skins");
      return nullptr;
    }
    for (auto sk = skins->begin(); sk != skins->end(); ++sk) {
      ReadContext::Scope inSkin(c, sk.key());
      // Creating the entry here is what makes HasSkin true for a skin without attachments.
      d->skins_[sk.key()];  // a skin may be empty ("Normal": nothing added)
      if (!ReadSkin(sk.key(), sk.value(), *d, c)) return nullptr;
    }
  }
  return d;
}

std::shared_ptr<SkeletonData> SkeletonData::FromJson(const Json& j, const std::string& source) {
  return AssetFiles::Read(j, source, [](const Json& doc, ReadContext& c) { return Read(doc, c); });
}

std::shared_ptr<SkeletonData> SkeletonData::Load(const std::string& path) {
  return AssetFiles::Load(path, [](const Json& doc, ReadContext& c) { return Read(doc, c); });
}

int SkeletonData::AddBone(std::string name, int parent, glm::vec2 position, float rotation, glm::vec2 scale) {
  // The new bone's index equals the current size, so this also refuses a bone as its own parent:
  // with two bones present, a parent of 2 becomes -1.
  if (parent >= int(bones_.size())) parent = -1;
  bones_.push_back({std::move(name), parent, position, rotation, scale});
  return int(bones_.size()) - 1;
}

int SkeletonData::AddSlot(std::string name, int bone, std::string attachment) {
  // A bad index attaches the slot to the first bone. The figure needs at least one bone by the
  // time it is built, because Build uses this index directly.
  if (bone < 0 || bone >= int(bones_.size())) bone = 0;
  slots_.push_back({std::move(name), bone, std::move(attachment)});
  return int(slots_.size()) - 1;
}

void SkeletonData::AddAttachment(const std::string& skin, const std::string& slot, const std::string& name,
                                 SkeletonAttachment attachment) {
  // Creates the skin and slot entries as needed and replaces an attachment of the same name. The
  // slot's name is not checked here, unlike in ReadSkin.
  skins_[skin][slot][name] = std::move(attachment);
}

// Returns the first match in a linear search, or -1. Names read from a file are unique; AddBone
// itself does not check for repeats.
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
  // The first pass searches the given skin, and the second, marked by null, the default one. The
  // fallback works per attachment: a skin that has the slot but not this name still falls through.
  // In a skin "boss" that holds only a hat, "head" is missed in the first pass and found in
  // "default".
  for (const std::string* s : {&skin, static_cast<const std::string*>(nullptr)}) {
    auto sk = skins_.find(s ? *s : std::string(kDefaultSkin));
    if (sk == skins_.end()) continue;
    auto sl = sk->second.find(slot);
    if (sl == sk->second.end()) continue;
    auto a = sl->second.find(name);
    // The pointer leads into the map and lasts as long as this data does; adding other attachments
    // does not move it.
    if (a != sl->second.end()) return &a->second;
  }
  return nullptr;
}

}  // namespace engine
