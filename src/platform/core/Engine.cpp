/*
 * Runs the life of objects and components and the frame that drives them. Attaching or activating
 * a component leads to Wake, which runs Awake and OnEnable and queues Start; the next frame runs
 * that Start and then its updates. Destroy only queues its target, and the end of the frame takes
 * it apart. Hooks can create, disable or destroy things while a list is being walked, so the loops
 * around them go by index, removed entries become null until CompactLists, and slot and generation
 * pairs tell whether an object still exists.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

namespace engine {

namespace {
// The engine that Current() returns. Each engine remembers the one before it, so nested engines
// must be destroyed in reverse order of creation.
Engine* g_current = nullptr;
// Longest frame the game logic is asked to simulate after a stall.
constexpr double kMaximumDeltaTime = 1.0 / 3.0;
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), clockStart_(std::chrono::steady_clock::now()) {
  previous_ = g_current;
  g_current = this;
  // The seed is optional, so an explicit 0 is used as given; without a seed the clock supplies one
  // and runs differ.
  uint64_t seed = options_.seed ? *options_.seed
                                : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::InitState(seed);
}

Engine::~Engine() {
  // Routines and timed calls stop first so that none outlives its owner. Systems and `g_current`
  // stay until the objects are gone, because OnDisable and OnDestroy may still use them.
  tearingDown_ = true;
  routines_.StopEverything();
  invoker_.Clear();
  // Everything goes, survivors too, with their OnDisable and OnDestroy.
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) {
    if (Object::IsAlive(r->Slot(), r->Generation())) DestroyObjectNow(r);
  }
  systems_.clear();
  g_current = previous_;
}

Engine& Engine::Current() {
  // Throws instead of returning null; inside a hook, Guard turns this into a log entry.
  if (!g_current) throw MissingObjectError("No engine is running");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

// --- objects --------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  auto* o = new GameObject(*this, std::move(name));
  // The object remembers its index so that Unregister can clear its entry without a search.
  o->objectIndex_ = int(objects_.size());
  objects_.push_back(o);
  if (parent) {
    o->transform_->parent_ = parent;
    parent->children_.push_back(o->transform_);
    o->transform_->MarkDirty();
  } else {
    roots_.push_back(o);
  }
  o->RefreshActive(false);
  return o;
}

size_t Engine::ObjectCount() const { return objects_.size() - deadObjects_; }

void Engine::Destroy(Object* target, float delay) {
  // The first request wins: after a Destroy with a delay of 5, a second one with no delay changes
  // nothing.
  if (!target || target->destroyPending_) return;
  if (dynamic_cast<Transform*>(target)) {
    Log::Error("Destroying a Transform is not allowed; destroy its GameObject instead");
    return;
  }
  target->destroyPending_ = true;
  // Slot and generation are stored with the pointer because the target may be gone before it is
  // due, and the pointer alone could not tell.
  destroys_.push_back({target, target->Slot(), target->Generation(), time_.time + std::max(0.0f, delay)});
}

void Engine::DestroyImmediate(Object* target) {
  if (!target) return;
  if (auto* o = dynamic_cast<GameObject*>(target)) {
    DestroyObjectNow(o);
  } else if (auto* c = dynamic_cast<Component*>(target)) {
    if (dynamic_cast<Transform*>(c)) return;
    DestroyComponentNow(c);
  }
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  // Scene changes destroy whole trees from their roots, so marking a child keeps its entire tree.
  GameObject& root = object.transform().root().gameObject();
  root.survives_ = true;
}

GameObject* Engine::Find(std::string_view path) const {
  // For "A/B/C" the first part is "A" and the rest "B/C". Any active object named "A" can match,
  // not just a root, and if one lacks "B/C" the search goes on to the next "A".
  std::string_view first = path.substr(0, path.find('/'));
  std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
  for (GameObject* o : objects_) {
    if (!o || !o->activeInHierarchy() || o->name() != first) continue;
    if (rest.empty()) return o;
    if (Transform* t = o->transform().Find(rest); t && t->gameObject().activeInHierarchy()) return &t->gameObject();
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (GameObject* o : objects_) {
    if (o && o->activeInHierarchy() && o->tag() == tag) return o;
  }
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* o : objects_) {
    if (o && o->activeInHierarchy() && o->tag() == tag) out.push_back(o);
  }
  return out;
}

void Engine::DestroySceneObjects() {
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) {
    if (!r->survives_) DestroyObjectNow(r);
  }
}

void Engine::BeginLifecycleBatch() { ++batchDepth_; }

void Engine::EndLifecycleBatch() {
  // Only the outermost end runs the batch: at depth 2 this call just lowers it to 1. An end
  // without a begin is ignored.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // A hook woken below may open and close its own batch and so re-enter this method. Each level
  // has its own lists, held by pointer so that `scratch` stays valid when the outer vector grows.
  if (batchRunDepth_ >= int(batchScratch_.size())) batchScratch_.push_back(std::make_unique<BatchScratch>());
  BatchScratch& scratch = *batchScratch_[size_t(batchRunDepth_)];
  ++batchRunDepth_;
  std::vector<Component*>& batch = scratch.components;
  batch.clear();
  batch.swap(batch_);
  auto& ids = scratch.ids;
  ids.clear();
  // Identities are taken before any hook runs. ForgetComponent clears entries in `batch_` but not
  // in this swapped-out list, so a component destroyed by an earlier hook is recognised by its
  // identity alone.
  for (Component* c : batch) ids.emplace_back(c ? c->Slot() : 0, c ? c->Generation() : 0);
  for (size_t i = 0; i < batch.size(); ++i) {
    if (batch[i] && Object::IsAlive(ids[i].first, ids[i].second)) Wake(*batch[i]);
  }
  batch.clear();
  --batchRunDepth_;
}

// --- lifecycle ------------------------------------------------------------

void Engine::OnComponentAttached(Component& c) {
  // Listed even while inactive or disabled; RunUpdates checks the state each frame.
  if (c.hasUpdate_ || c.hasLateUpdate_) {
    c.updaterIndex_ = int(updaters_.size());
    updaters_.push_back(&c);
  }
  if (batchDepth_ > 0) {
    batch_.push_back(&c);
  } else {
    Wake(c);
  }
}

// Brings a component as far as its state allows and may be called repeatedly: `awoken_` and
// `enableCalled_` keep Awake and OnEnable from running twice, which also makes duplicates in a
// batch harmless. On an inactive object nothing happens until ActivationChanged calls again.
void Engine::Wake(Component& c) {
  if (batchDepth_ > 0) {
    batch_.push_back(&c);
    return;
  }
  GameObject& o = c.gameObject();
  if (!o.activeInHierarchy() || c.destroyPending_) return;
  if (!c.awoken_) {
    // Set before the hooks, so a nested Wake from inside Awake does not run Awake again.
    c.awoken_ = true;
    bool stays = true;
    Guard(&c, "RegisterInstance", [&c, &stays] { stays = c.RegisterInstance(); });
    if (!stays) {
      c.standsDown_ = true;
      return;
    }
    Guard(&c, "Awake", [&c] { c.Awake(); });
  }
  if (c.standsDown_) return;
  // Activity is checked again because Awake may have deactivated the object or disabled the
  // component.
  if (c.enabled_ && !c.enableCalled_ && o.activeInHierarchy()) {
    // Set before the hook so that a component disabling itself in OnEnable still gets its
    // OnDisable.
    c.enableCalled_ = true;
    Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
    // Start runs once in a component's life; enabling it again later brings only OnEnable.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      starts_.push_back(&c);
    }
  }
}

void Engine::DisableComponent(Component& c) {
  // Pairs each OnDisable with an earlier OnEnable. Clearing the flag before the hook stops a
  // nested disable from calling it twice.
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
}

void Engine::ActivationChanged(GameObject& object, bool nowActive) {
  // Only activation waits for the batch; deactivation runs its hooks at once.
  if (batchDepth_ > 0 && nowActive) {
    for (auto& c : object.components_) batch_.push_back(c.get());
    return;
  }
  if (nowActive) {
    // Index loop: a hook may add components.
    for (size_t i = 0; i < object.components_.size(); ++i) Wake(*object.components_[i]);
  } else {
    for (size_t i = 0; i < object.components_.size(); ++i) {
      Component& c = *object.components_[i];
      DisableComponent(c);
      // Deactivating the object ends its routines, whereas SetEnabled(false) leaves them running.
      routines_.StopAll(&c);
    }
  }
}

void Engine::ObjectChanged(GameObject& object) {
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si].second->OnObjectChanged(object);
}

void Engine::RootsChanged(GameObject& object, bool nowRoot) {
  if (nowRoot) {
    if (std::find(roots_.begin(), roots_.end(), &object) == roots_.end()) roots_.push_back(&object);
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
  }
}

// --- frame ----------------------------------------------------------------

void Engine::AdvanceTime(double unscaledDelta) {
  // A stall of 2 s counts as 1/3 s; at a time scale of 0.5 game time then moves by about 0.167 s.
  // Negative steps become 0.
  unscaledDelta = std::clamp(unscaledDelta, 0.0, kMaximumDeltaTime);
  ++time_.frameCount;
  time_.unscaledDeltaTime = unscaledDelta;
  time_.deltaTime = unscaledDelta * time_.timeScale;
  time_.unscaledTime += unscaledDelta;
  time_.time += time_.deltaTime;
  // Headless runs build real time from their steps; otherwise Frame() has already set it from the
  // clock.
  if (options_.headless) time_.realtime += unscaledDelta;
}

double Engine::RealNow() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - clockStart_).count();
}

void Engine::Frame() {
  if (options_.headless) {
    Frame(options_.frameTime);
    return;
  }
  double now = RealNow();
  // The time spent paused is not game time: the first frame after it is one step long.
  bool fresh = time_.frameCount == 0 || (resumed_ && !paused_);
  double delta = fresh ? options_.frameTime : now - lastRealtime_;
  // Updated in paused frames too, so the gap measured later does not reach back to before the
  // pause.
  lastRealtime_ = now;
  time_.realtime = now;
  Frame(delta);
}

void Engine::Frame(double realDelta) {
  if (paused_) {
    PausedFrame(realDelta);
    return;
  }
  resumed_ = false;
  AdvanceTime(realDelta);

  input_.Deliver();

  if (time_.deltaTime > 0) {
    fixedAccumulator_ += time_.deltaTime;
    double step = time_.fixedDeltaTime;
    // With a frame of 0.05 s and a step of 0.02 s this runs twice and carries 0.01 s over. The
    // small tolerance keeps rounding from delaying a step that is due.
    while (fixedAccumulator_ + 1e-9 >= step) {
      fixedAccumulator_ -= step;
      for (size_t si = 0; si < systems_.size(); ++si) systems_[si].second->FixedStep(float(step));
    }
  }

  for (size_t si = 0; si < systems_.size(); ++si) systems_[si].second->BeforeUpdate();
  // Start comes before Update, so a component woken earlier in this frame gets both now, while one
  // created during Update starts in the next frame.
  RunStarts();
  RunUpdates(false);
  invoker_.RunDue();
  routines_.ResumeDue(false);
  RunUpdates(true);

  for (size_t si = 0; si < systems_.size(); ++si) systems_[si].second->Render();
  routines_.ResumeDue(true);
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si].second->EndOfFrame();

  // Deferred destruction comes after all hooks of the frame, so an object passed to Destroy stays
  // usable until here. Compacting follows, when the frame's loops over these lists have ended.
  ProcessDestroys(false);
  CompactLists();
}

void Engine::RunFrames(int64_t count) {
  for (int64_t i = 0; i < count && !quitRequested_; ++i) Frame();
}

void Engine::RunStarts() {
  // Start may make new objects; those start in this pass too.
  for (size_t i = 0; i < starts_.size(); ++i) {
    Component* c = starts_[i];
    if (!c) continue;
    // Cleared even if Start is skipped below, so that Wake can queue the component again when it
    // is next enabled.
    c->startQueued_ = false;
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    Guard(c, "Start", [c] { c->Start(); });
  }
  starts_.clear();
}

void Engine::RunUpdates(bool late) {
  size_t count = updaters_.size();  // components added now wait for the next frame
  for (size_t i = 0; i < count; ++i) {
    Component* c = updaters_[i];
    // Null entries are components destroyed since the last compaction. The `started_` test also
    // keeps LateUpdate from running before Start.
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    if (late) {
      if (c->hasLateUpdate_) Guard(c, "LateUpdate", [c] { c->LateUpdate(); });
    } else {
      if (c->hasUpdate_) Guard(c, "Update", [c] { c->Update(); });
    }
  }
}

void Engine::PausedFrame(double realDelta) {
  if (options_.headless) time_.realtime += std::max(0.0, realDelta);
  if (time_.realtime + 1e-9 < nextPausedService_) return;
  // Counted from now, so services missed in a long gap run once rather than several times.
  // Headless at 1/60 s per frame, they run about every 15th frame.
  nextPausedService_ = time_.realtime + kPausedServiceInterval;
  RunPausedServices();
}

void Engine::RunPausedServices() {
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si].second->WhilePaused();
  // By index: a service may add or remove services.
  for (size_t i = 0; i < pausedServices_.size(); ++i) {
    Component* owner = pausedServices_[i].owner.Get();
    // An inactive or disabled owner is skipped but keeps its entry; only entries whose owner is
    // gone are removed below.
    if (!owner || !owner->isActiveAndEnabled()) continue;
    auto service = pausedServices_[i].service;  // the entry may go while it runs
    Guard(owner, "WhilePaused", [&] { service(*owner); });
  }
  std::erase_if(pausedServices_, [](const PausedService& s) { return !s.owner; });
}

double Engine::SecondsToPausedService() const {
  if (!paused_) return kPausedServiceInterval;
  // Outside headless runs the clock is read afresh, since `time_.realtime` dates from the last
  // frame.
  double now = options_.headless ? time_.realtime : RealNow();
  return std::clamp(nextPausedService_ - now, 0.0, kPausedServiceInterval);
}

int Engine::AddPausedService(Component& owner, std::function<void(Component&)> service) {
  // Ids count up and are not reused, so removing an old id cannot hit a newer service.
  int id = nextPausedServiceId_++;
  pausedServices_.push_back({id, Ref<Component>(&owner), std::move(service)});
  return id;
}

void Engine::RemovePausedService(int id) {
  std::erase_if(pausedServices_, [id](const PausedService& s) { return s.id == id; });
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Log::Debug(paused ? "Application paused" : "Application resumed");
  if (paused) {
    // The services run in the first paused frame, then a few times a second.
    nextPausedService_ = options_.headless ? time_.realtime : RealNow();
  } else {
    resumed_ = true;
  }
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si].second->OnApplicationPause(paused);
  // Hooks may create objects, which are appended and reached by this loop as well; destroyed ones
  // leave null, so positions hold.
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i];
    if (!o) continue;
    for (size_t j = 0; j < o->components_.size(); ++j) {
      Component* c = o->components_[j].get();
      if (c->isActiveAndEnabled() && !c->standsDown_) Guard(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
  }
}

void Engine::NotifyQuit() {
  if (quitNotified_) return;
  quitNotified_ = true;
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i];
    if (!o) continue;
    for (size_t j = 0; j < o->components_.size(); ++j) {
      Component* c = o->components_[j].get();
      // Unlike the pause hook, this one also reaches components that are disabled or inactive now,
      // provided they were woken.
      if (c->awoken_ && !c->standsDown_) Guard(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    }
  }
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si].second->OnQuit();
}

// --- destruction ----------------------------------------------------------

void Engine::ProcessDestroys(bool all) {
  if (destroys_.empty()) return;
  // OnDestroy may destroy more: those go in this pass too. Entries still waiting
  // are packed to the front in place, so the list keeps its memory.
  size_t kept = 0;
  for (size_t i = 0; i < destroys_.size(); ++i) {
    // Copied, because a hook below may queue another destroy and make the vector move its entries.
    PendingDestroy d = destroys_[i];
    // Drops targets that have already gone, such as a component destroyed together with its
    // object.
    if (!Object::IsAlive(d.slot, d.generation)) continue;
    if (!all && d.due > time_.time + 1e-9) {
      // `kept` is at most `i`, so packing does not overwrite an entry still to be read.
      destroys_[kept++] = d;
      continue;
    }
    if (auto* o = dynamic_cast<GameObject*>(d.target)) {
      DestroyObjectNow(o);
    } else if (auto* c = dynamic_cast<Component*>(d.target)) {
      DestroyComponentNow(c);
    }
  }
  destroys_.resize(kept);
}

void Engine::CallDisable(GameObject& object) {
  // An inactive object already had its OnDisable calls when it was deactivated, and its children
  // are inactive with it, so the whole branch is skipped.
  if (!object.activeInHierarchy_) return;
  for (size_t i = 0; i < object.components_.size(); ++i) DisableComponent(*object.components_[i]);
  for (size_t i = 0; i < object.transform_->children_.size(); ++i)
    CallDisable(object.transform_->children_[i]->gameObject());
}

// Goes children first, the reverse of CallDisable. Routines and timed calls are cancelled even for
// components that were not woken.
void Engine::CallOnDestroy(GameObject& object) {
  for (size_t i = 0; i < object.transform_->children_.size(); ++i)
    CallOnDestroy(object.transform_->children_[i]->gameObject());
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    routines_.StopAll(c);
    invoker_.Cancel(c, {});
    if (c->awoken_) {
      // Cleared before the hook so that a nested destroy does not run OnDestroy a second time.
      c->awoken_ = false;
      // A component that stood down never lived: no OnDestroy.
      if (!c->standsDown_) {
        Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
        Guard(c, "UnregisterInstance", [c] { c->UnregisterInstance(); });
      }
    }
  }
}

void Engine::Unregister(GameObject* object) {
  for (Transform* child : object->transform_->children_) Unregister(&child->gameObject());
  if (object->objectIndex_ >= 0) {
    // Set to null rather than erased, so the indices stored in other objects stay right and
    // running loops skip nothing.
    objects_[size_t(object->objectIndex_)] = nullptr;
    ++deadObjects_;
    object->objectIndex_ = -1;
  }
  for (auto& c : object->components_) ForgetComponent(c.get());
}

void Engine::ForgetComponent(Component* c) {
  if (c->updaterIndex_ >= 0) {
    updaters_[size_t(c->updaterIndex_)] = nullptr;
    c->updaterIndex_ = -1;
    ++deadUpdaters_;
  }
  // A destroyed component must also leave the lists waiting for Start and for the batch end, or
  // they would later use a dangling pointer.
  if (c->startQueued_) std::replace(starts_.begin(), starts_.end(), c, static_cast<Component*>(nullptr));
  if (!batch_.empty()) std::replace(batch_.begin(), batch_.end(), c, static_cast<Component*>(nullptr));
}

// Runs all OnDisable hooks, then all OnDestroy hooks, with the tree still whole, and only then
// unlinks and deletes it. Each pass may itself destroy the object through DestroyImmediate, so its
// identity is checked after both.
void Engine::DestroyObjectNow(GameObject* object) {
  uint32_t slot = object->Slot(), gen = object->Generation();
  object->destroyPending_ = true;
  CallDisable(*object);
  if (!Object::IsAlive(slot, gen)) return;
  CallOnDestroy(*object);
  if (!Object::IsAlive(slot, gen)) return;
  object->transform_->DetachFromParent();
  RootsChanged(*object, false);
  // Must precede the delete, as it walks the children and components to clear the engine's
  // pointers to them.
  Unregister(object);
  delete object;  // takes its children with it
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject& o = c->gameObject();
  // Taken before the hooks, since one of them may destroy this component and `c` could not be read
  // afterwards.
  uint32_t slot = c->Slot(), gen = c->Generation();
  DisableComponent(*c);
  routines_.StopAll(c);
  invoker_.Cancel(c, {});
  if (c->awoken_) {
    c->awoken_ = false;
    if (!c->standsDown_) {
      Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
      // Comes after OnDestroy, so the instance is still registered while that hook runs.
      Guard(c, "UnregisterInstance", [c] { c->UnregisterInstance(); });
    }
  }
  if (!Object::IsAlive(slot, gen)) return;
  ForgetComponent(c);
  auto& list = o.components_;
  auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  // The list owns the component, so erasing the entry frees it; `c` is invalid from here on.
  if (it != list.end()) list.erase(it);
}

void Engine::CompactLists() {
  // Compacts only when over 64 entries are dead and they exceed a quarter of the list: 65 dead of
  // 200 compacts, 65 of 300 waits. Order is kept and each stored index is updated with its move.
  if (deadUpdaters_ > 64 && deadUpdaters_ * 4 > updaters_.size()) {
    size_t w = 0;
    for (Component* c : updaters_) {
      if (!c) continue;
      c->updaterIndex_ = int(w);
      updaters_[w++] = c;
    }
    updaters_.resize(w);
    deadUpdaters_ = 0;
  }
  if (deadObjects_ > 64 && deadObjects_ * 4 > objects_.size()) {
    size_t w = 0;
    for (GameObject* o : objects_) {
      if (!o) continue;
      o->objectIndex_ = int(w);
      objects_[w++] = o;
    }
    objects_.resize(w);
    deadObjects_ = 0;
  }
}

void Engine::ReportError(const Component* c, const char* what, const char* kind, const char* message) {
  // The component may be null; its type and object name are then logged as "?".
  Log::Error(Format("{0} in {1}.{2} on '{3}': {4}", kind, c ? c->TypeName() : "?", what,
                    c ? c->name() : std::string("?"), message));
}

// --- free helpers ---------------------------------------------------------

void Destroy(Object* target, float delay) { Engine::Current().Destroy(target, delay); }
void DontDestroyOnLoad(GameObject& object) { Engine::Current().DontDestroyOnLoad(object); }

}  // namespace engine
