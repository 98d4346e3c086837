#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/files/BackgroundWriter.h"
#include "engine/input/VirtualInput.h"
#include "engine/platform/Platform.h"
#include "engine/storage/StoredSettings.h"
#include "engine/tween/Tween.h"

namespace engine {
namespace {

Runtime* g_current = nullptr;

}  // namespace

void WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    Runtime& rt = Runtime::Current();
    WaitState& w = h.promise().wait;
    w.kind = kind;
    w.afterFrame = rt.FrameCount();
    switch (kind) {
        case WaitState::Kind::Scaled:
            w.until = rt.TimeSinceStart() + seconds;
            break;
        case WaitState::Kind::Real:
            w.until = rt.RealTime() + seconds;
            break;
        case WaitState::Kind::NextFrame:
            w.until = 0.0;
            break;
    }
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)), random_(options_.seed) {
    previous_ = g_current;
    g_current = this;
    platform_ = std::make_unique<Platform>(options_);
    input_ = std::make_unique<VirtualInput>();
    tweens_ = std::make_unique<TweenSystem>();
    audio_ = std::make_unique<AudioChannels>();
    if (options_.writeInBackground) writer_ = std::make_unique<BackgroundWriter>();
    settings_ = std::make_unique<StoredSettings>(platform_->PersistentDataPath() + "/settings.json",
                                                 writer_.get());
    // Room for more routines, delayed calls and starts than a scene keeps at once, so that
    // starting one on a frame of play does not grow the list.
    routines_.reserve(64);
    delayedCalls_.reserve(64);
    pendingStarts_.reserve(256);
    startBatch_.reserve(256);  // the two trade buffers at each pass of start steps
}

Runtime::~Runtime() {
    // Tear the scene down as a scene unload would, so disable and destroy hooks run while the
    // services they may use still exist.
    for (SceneObject* root : std::vector<SceneObject*>(roots_)) Destroy(*root);
    FlushDestroyed();
    std::erase_if(routines_, [](RoutineEntry& e) {
        if (e.handle) e.handle.destroy();
        return true;
    });
    settings_->Save();
    if (writer_) {
        // Everything saved reaches the disk before the game ends.
        writer_->Finish();
        ReportWriteFailures();
        writer_.reset();
    }
    systems_.clear();
    g_current = previous_;
}

Runtime& Runtime::Current() {
    if (g_current == nullptr) throw std::logic_error("no engine runtime is running");
    return *g_current;
}

bool Runtime::HasCurrent() {
    return g_current != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Objects and lifecycle

SceneObject& Runtime::CreateObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& o = *objects_.back();
    if (parent != nullptr) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    if (batchDepth_ > 0) {
        batchObjects_.push_back(&o);
    } else {
        o.RefreshActive(parent == nullptr || parent->activeInHierarchy_);
    }
    return o;
}

Runtime::Batch::Batch(Runtime& rt) : rt_(rt) {
    ++rt_.batchDepth_;
}

Runtime::Batch::~Batch() {
    if (--rt_.batchDepth_ > 0) return;
    for (std::size_t i = 0; i < rt_.roots_.size(); ++i) rt_.roots_[i]->RefreshActive(true);
    // Components added during the batch to objects that were already active.
    std::vector<Component*> attached;
    rt_.batchObjects_.clear();
    for (Component* c : rt_.behaviours_) {
        if (!c->created_ && c->owner_->activeInHierarchy_ && !c->destroyPending_) {
            attached.push_back(c);
        }
    }
    for (Component* c : attached) rt_.ActivateNow(*c);
}

void Runtime::ComponentAttached(Component& c) {
    c.sequence_ = nextSequence_++;
    const int order = c.ExecutionOrder();
    auto at = std::upper_bound(behaviours_.begin(), behaviours_.end(), &c,
                               [order](const Component* a, const Component* b) {
                                   return order != b->ExecutionOrder()
                                              ? order < b->ExecutionOrder()
                                              : a->sequence_ < b->sequence_;
                               });
    behaviours_.insert(at, &c);
    hookedDirty_ = true;
    if (attachObserver_) attachObserver_(c);
}

void Runtime::ActivateNow(Component& c) {
    if (c.destroyPending_ || !c.owner_->activeInHierarchy_) return;
    if (!c.created_) {
        c.created_ = true;
        Guarded(&c, "create", [&c] { c.OnCreate(); });
    }
    if (c.enabled_ && !c.live_ && c.owner_->activeInHierarchy_ && !c.destroyPending_) {
        c.live_ = true;
        Guarded(&c, "enable", [&c] { c.OnEnable(); });
        if (!c.started_) pendingStarts_.push_back(&c);
    }
}

void Runtime::DeactivateNow(Component& c) {
    if (c.live_) {
        c.live_ = false;
        Guarded(&c, "disable", [&c] { c.OnDisable(); });
    }
    c.StopAllRoutines();
}

void Runtime::Destroy(SceneObject& object) {
    if (object.destroyPending_) return;
    destroyQueue_.push_back(&object);
    // Marked at once so that searches skip it, but hooks keep running until the frame ends.
    object.destroyPending_ = true;
}

void Runtime::Destroy(Component& component) {
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    componentDestroyQueue_.push_back(&component);
}

void Runtime::FlushDestroyed() {
    // Destroy hooks may destroy more; loop until nothing is queued.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            SceneObject& owner = *c->owner_;
            if (c->live_) {
                c->live_ = false;
                Guarded(c, "disable", [c] { c->OnDisable(); });
            }
            c->StopAllRoutines();
            if (c->created_ && !c->destroyed_) {
                c->destroyed_ = true;
                Guarded(c, "destroy", [c] { c->OnDestroy(); });
            }
            std::erase(behaviours_, c);
            std::erase(pendingStarts_, c);
            hookedDirty_ = true;
            auto& list = owner.components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        std::vector<SceneObject*> objs;
        objs.swap(destroyQueue_);
        // Handles are read before anything is freed: a parent destroyed in the same flush takes
        // its queued children with it, and their memory is gone by the time they come up.
        std::vector<Handle> handles;
        handles.reserve(objs.size());
        for (SceneObject* o : objs) handles.push_back(o->GetHandle());
        for (std::size_t i = 0; i < objs.size(); ++i) {
            if (Object::Resolve(handles[i]) == nullptr) continue;
            DeleteTree(*objs[i]);
        }
    }
}

void Runtime::DeleteTree(SceneObject& object) {
    // Disable the whole subtree first (top-down), then run destroy hooks, then free memory.
    std::vector<SceneObject*> tree;
    tree.push_back(&object);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (SceneObject* c : tree[i]->children_) tree.push_back(c);
    }
    for (SceneObject* o : tree) {
        o->destroyPending_ = true;
        o->deleting_ = true;
        o->activeInHierarchy_ = false;
        for (auto& c : o->components_) DeactivateNow(*c);
    }
    for (SceneObject* o : tree) {
        for (auto& c : o->components_) {
            if (c->created_ && !c->destroyed_) {
                c->destroyed_ = true;
                Component* cp = c.get();
                Guarded(cp, "destroy", [cp] { cp->OnDestroy(); });
            }
        }
    }
    for (auto& s : systems_) {
        for (SceneObject* o : tree) s->ObjectDeleting(*o);
    }
    tweens_->Forget(tree);
    // One pass each, by the flag: a scene's teardown takes thousands of components.
    const auto deleting = [](const Component* c) { return c->owner_->deleting_; };
    std::erase_if(behaviours_, deleting);
    std::erase_if(pendingStarts_, deleting);
    hookedDirty_ = true;
    if (object.parent_ != nullptr) {
        std::erase(object.parent_->children_, &object);
    } else {
        std::erase(roots_, &object);
    }
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& p) { return p->deleting_; });
}

SceneObject* Runtime::Find(std::string_view name) const {
    std::vector<SceneObject*> all;
    CollectHierarchy(all, false);
    for (SceneObject* o : all) {
        if (o->Name() == name) return o;
    }
    return nullptr;
}

SceneObject* Runtime::FindPath(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (SceneObject* root : roots_) {
        if (root->Name() != rootName || root->destroyPending_) continue;
        if (slash == std::string_view::npos) return root;
        if (SceneObject* found = root->FindPath(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Runtime::CollectHierarchy(std::vector<SceneObject*>& out, bool includeInactive) const {
    std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyPending_) continue;
        if (!includeInactive && !o->activeInHierarchy_) continue;
        out.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void Runtime::SetTimeScale(float scale) {
    if (std::isnan(scale)) {
        Log::Error("time scale not changed: it must be a number, not " + std::to_string(scale));
        return;
    }
    timeScale_ = std::clamp(scale, 0.0f, kMaxTimeScale);
}

void Runtime::Frame(float realSeconds) {
    // A clock that went backwards or a broken measurement is no time at all.
    if (!(realSeconds >= 0.0f) || !std::isfinite(realSeconds)) realSeconds = 0.0f;
    ++frameCount_;
    unscaledDeltaTime_ = realSeconds;
    realTime_ += realSeconds;
    const float clamped = std::min(realSeconds, options_.maximumDeltaTime);
    deltaTime_ = clamped * timeScale_;
    time_ += deltaTime_;

    RunStarts();

    fixedAccumulator_ += deltaTime_;
    const double step = options_.fixedDeltaTime;
    const float frameDelta = deltaTime_;
    // Past the most steps a frame may run, the simulation falls behind the scaled clock rather
    // than the frame taking ever longer.
    if (step > 0.0) {
        fixedAccumulator_ = std::min(fixedAccumulator_, options_.maximumFixedSteps * step);
    }
    while (fixedAccumulator_ + 1e-9 >= step && step > 0.0) {
        fixedAccumulator_ -= step;
        inFixedStep_ = true;
        deltaTime_ = options_.fixedDeltaTime;
        WalkBehaviours([](Component& c) { c.OnFixedUpdate(); }, "fixed update",
                       Component::kNoFixedUpdate);
        for (auto& s : systems_) s->FixedStep(options_.fixedDeltaTime);
        inFixedStep_ = false;
        deltaTime_ = frameDelta;
    }

    input_->BeginFrame();
    for (auto& s : systems_) s->FrameStep();
    WalkBehaviours([](Component& c) { c.OnUpdate(); }, "update", Component::kNoUpdate);
    ResumeRoutines();
    RunDelayedCalls();
    // Tweens before the late hooks: cameras aim from this frame's tweened poses.
    tweens_->Update(deltaTime_);
    WalkBehaviours([](Component& c) { c.OnLateUpdate(); }, "late update", Component::kNoLateUpdate);
    EndOfFrame();
}

void Runtime::RunStarts() {
    // A start step may activate more objects (the gameplay manager starts its level); their
    // start steps run in this same pass.
    while (!pendingStarts_.empty()) {
        startBatch_.clear();
        startBatch_.swap(pendingStarts_);
        std::sort(startBatch_.begin(), startBatch_.end(),
                  [](const Component* a, const Component* b) {
                      const int oa = a->ExecutionOrder();
                      const int ob = b->ExecutionOrder();
                      return oa != ob ? oa < ob : a->sequence_ < b->sequence_;
                  });
        for (std::size_t i = 0; i < startBatch_.size(); ++i) {
            Component* c = startBatch_[i];
            if (!c->live_ || c->started_ || c->destroyPending_) continue;
            c->started_ = true;
            hookedDirty_ = true;
            Guarded(c, "start", [c] { c->OnStart(); });
        }
    }
}

void Runtime::RefreshHooked() {
    hookedDirty_ = false;
    // Room for every behaviour at once: the lists grow as components start, and growing them
    // on a frame of play would allocate.
    walk_.reserve(behaviours_.size());
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
        hooked_[i].clear();
        hooked_[i].reserve(behaviours_.size());
        for (Component* c : behaviours_) {
            if ((c->hookless_ & bit) == 0 && c->started_) hooked_[i].push_back(c);
        }
    }
}

template <class Hook>
void Runtime::WalkBehaviours(Hook hook, const char* name, std::uint8_t hookless) {
    static_assert(Component::kNoFixedUpdate == 1 && Component::kNoUpdate == 2 &&
                  Component::kNoLateUpdate == 4);
    if (hookedDirty_) RefreshHooked();
    const int slot = hookless == Component::kNoFixedUpdate ? 0
                     : hookless == Component::kNoUpdate    ? 1
                                                           : 2;
    // Walk a snapshot: hooks may add or destroy components; memory is only freed at frame end.
    walk_.assign(hooked_[slot].begin(), hooked_[slot].end());
    for (Component* c : walk_) {
        if (!c->live_ || !c->started_) continue;
        Guarded(c, name, [c, &hook] { hook(*c); });
        // Its type left the hook to the base: the next walk goes without it.
        if ((c->hookless_ & hookless) != 0) hookedDirty_ = true;
    }
}

void Runtime::SetApplicationPaused(bool paused) {
    walk_.assign(behaviours_.begin(), behaviours_.end());
    for (Component* c : walk_) {
        if (!c->live_) continue;
        Guarded(c, "application pause", [c, paused] { c->OnApplicationPause(paused); });
    }
}

void Runtime::ReportWriteFailures() {
    for (const std::string& failure : writer_->TakeFailures()) Log::Error(failure);
}

void Runtime::EndOfFrame() {
    if (writer_ != nullptr && handedOver_ != waitedFor_) {
        // The writer had the whole of this frame for what earlier frames handed it; in the
        // window that is done long before, headless it may not be.
        writer_->WaitFor(handedOver_);
        waitedFor_ = handedOver_;
    }
    if (writer_ && writer_->HasFailures()) ReportWriteFailures();
    FlushDestroyed();
    if (pendingLoad_.buildIndex >= 0) {
        // An asynchronous load climbs to 1 over a few frames and switches at the end of the
        // frame after it got there, so a loading screen gets one frame to show it full.
        if (pendingLoad_.async && pendingLoad_.async->progress < 1.0f) {
            pendingLoad_.async->progress = std::min(1.0f, pendingLoad_.async->progress + 0.25f);
        } else {
            PendingLoad load = std::move(pendingLoad_);
            pendingLoad_ = PendingLoad{};
            const bool built = DoLoad(load.buildIndex);
            if (load.async) {
                load.async->progress = 1.0f;
                load.async->isDone = true;
                load.async->failed = !built;
            }
        }
    }
    // Stored settings changed in this frame (or by the scene just built) go to disk now.
    if (settings_->Dirty()) settings_->WriteChanges();
    if (writer_ != nullptr) handedOver_ = writer_->LastTicket();
}

// ---------------------------------------------------------------------------------------------
// Routines and delayed calls

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner.owner_->activeInHierarchy_ || owner.destroyPending_) {
        h.destroy();
        Log::Error("routine of " + owner.TypeName() + " could not start: object \"" +
                   owner.Owner().Path() + "\" is inactive");
        return {};
    }
    const std::uint64_t id = nextRoutineId_++;
    routines_.push_back(RoutineEntry{id, &owner, h, true, false});
    ++owner.routineCount_;
    h.resume();
    // The routine may have started or stopped others meanwhile, moving its entry.
    const std::size_t at =
        static_cast<std::size_t>(std::find_if(routines_.begin(), routines_.end(),
                                              [id](const RoutineEntry& e) { return e.id == id; }) -
                                 routines_.begin());
    routines_[at].running = false;
    if (h.done() || routines_[at].cancelled) {
        FinishRoutine(at);
        if (!resumingRoutines_) DropFinishedRoutines();
        return {};
    }
    return RoutineHandle{id};
}

void Runtime::FinishRoutine(std::size_t index) {
    RoutineEntry& e = routines_[index];
    if (!e.handle) return;
    Routine::Handle h = e.handle;
    e.handle = {};
    --e.owner->routineCount_;
    std::exception_ptr error = h.promise().error;
    h.destroy();
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const ContentError& ce) {
            ReportContentError(e.owner, "routine", ce);
        }
    }
}

void Runtime::StopRoutine(Component& owner, RoutineHandle handle) {
    if (handle) StopRoutines(owner, handle.id);
}

void Runtime::StopRoutinesOf(Component& owner) {
    StopRoutines(owner, 0);
}

void Runtime::StopRoutines(Component& owner, std::uint64_t id) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = routines_[i];
        if (e.owner != &owner || !e.handle || (id != 0 && e.id != id)) continue;
        if (e.running) {
            e.cancelled = true;  // freed once it next suspends
        } else {
            FinishRoutine(i);
        }
    }
    if (!resumingRoutines_) DropFinishedRoutines();
}

void Runtime::DropFinishedRoutines() {
    std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

std::size_t Runtime::RoutineCount() const {
    return static_cast<std::size_t>(std::count_if(
        routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return bool(e.handle); }));
}

void Runtime::ResumeRoutines() {
    resumingRoutines_ = true;
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!routines_[i].handle || routines_[i].cancelled) continue;
        const WaitState& w = routines_[i].handle.promise().wait;
        if (frameCount_ <= w.afterFrame) continue;
        if (w.kind == WaitState::Kind::Scaled && time_ < w.until) continue;
        if (w.kind == WaitState::Kind::Real && realTime_ < w.until) continue;
        Routine::Handle h = routines_[i].handle;
        routines_[i].running = true;
        h.resume();
        routines_[i].running = false;
        if (h.done() || routines_[i].cancelled) FinishRoutine(i);
    }
    // Routines cancelled while running are freed here.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].handle && routines_[i].cancelled) FinishRoutine(i);
    }
    DropFinishedRoutines();
    resumingRoutines_ = false;
}

void Runtime::AddDelayedCall(const Listener<>& listener, float seconds) {
    delayedCalls_.push_back(DelayedCall{listener, time_ + seconds, frameCount_, false});
}

void Runtime::CancelDelayedCalls(const Component& owner) {
    for (DelayedCall& d : delayedCalls_) {
        if (d.listener.Target() == &owner) d.done = true;
    }
}

void Runtime::RunDelayedCalls() {
    const std::size_t n = delayedCalls_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (delayedCalls_[i].done) continue;
        if (delayedCalls_[i].listener.Target() == nullptr) {
            delayedCalls_[i].done = true;  // its component is gone
            continue;
        }
        if (frameCount_ <= delayedCalls_[i].afterFrame || time_ < delayedCalls_[i].until) continue;
        delayedCalls_[i].done = true;
        const Listener<> l = delayedCalls_[i].listener;
        Guarded(l.Target(), "delayed call", [&l] { l.Invoke(); });
    }
    std::erase_if(delayedCalls_, [](const DelayedCall& d) { return d.done; });
}

void Runtime::AddSystem(std::unique_ptr<System> system) {
    systems_.push_back(std::move(system));
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Runtime::RegisterScene(std::string name, SceneBuilderFn builder) {
    scenes_.push_back(SceneEntry{std::move(name), std::move(builder)});
}

int Runtime::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool Runtime::QueueLoad(int buildIndex, std::shared_ptr<AsyncLoad> async) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("no scene at build index " + std::to_string(buildIndex) + "; staying in \"" +
                   activeScene_ + "\"");
        return false;
    }
    pendingLoad_ = PendingLoad{buildIndex, std::move(async)};
    return true;
}

int Runtime::BuildIndexOrLog(std::string_view name) const {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("scene \"" + std::string(name) + "\" is not in the build order; staying in \"" +
                   activeScene_ + "\"");
    }
    return index;
}

void Runtime::LoadScene(std::string_view name) {
    const int index = BuildIndexOrLog(name);
    if (index >= 0) QueueLoad(index, nullptr);
}

void Runtime::LoadScene(int buildIndex) {
    QueueLoad(buildIndex, nullptr);
}

std::shared_ptr<const AsyncLoad> Runtime::LoadSceneAsync(std::string_view name) {
    const int index = BuildIndexOrLog(name);
    return index < 0 ? nullptr : LoadSceneAsync(index);
}

std::shared_ptr<const AsyncLoad> Runtime::LoadSceneAsync(int buildIndex) {
    // A load asked for on a frame of play takes the handle made ahead at the last load.
    std::shared_ptr<AsyncLoad> async = std::move(spareLoad_);
    if (async == nullptr) async = std::make_shared<AsyncLoad>();
    *async = AsyncLoad{};
    if (!QueueLoad(buildIndex, async)) {
        spareLoad_ = std::move(async);
        return nullptr;
    }
    return async;
}

bool Runtime::LoadSceneNow(std::string_view name) {
    const int index = BuildIndexOrLog(name);
    return index >= 0 && DoLoad(index);
}

bool Runtime::DoLoad(int buildIndex) {
    const int previous = activeBuildIndex_;
    for (SceneObject* root : std::vector<SceneObject*>(roots_)) {
        if (!root->SurvivesLoad()) Destroy(*root);
    }
    FlushDestroyed();
    // What a frame of play may ask for first is made here, on a frame that loads anyway: the
    // handle of the next asynchronous load and the stored settings read from disk.
    if (spareLoad_ == nullptr) spareLoad_ = std::make_shared<AsyncLoad>();
    settings_->EnsureLoaded();
    std::string error;
    if (Build(buildIndex, error)) return true;

    // A scene that cannot be built is content gone wrong, not a reason to end the game: the
    // player is taken to a scene that can be left, and what they chose so far is kept.
    settings_->Save();
    int fallback = BuildIndexOf(fallbackScene_);
    if (fallback < 0 || fallback == buildIndex) fallback = previous;
    if (fallback == buildIndex) fallback = -1;
    const std::string& failed = scenes_[buildIndex].name;
    Log::Error("content error while building scene \"" + failed + "\": " + error +
               (fallback >= 0 ? "; going to \"" + scenes_[fallback].name + "\" instead"
                              : "; no other scene to go to"));
    if (fallback < 0) return false;
    if (!Build(fallback, error)) {
        Log::Error("content error while building scene \"" + scenes_[fallback].name +
                   "\": " + error + "; the game goes on without a scene");
    }
    return false;
}

bool Runtime::Build(int buildIndex, std::string& error) {
    activeScene_ = scenes_[buildIndex].name;
    activeBuildIndex_ = buildIndex;
    ++sceneLoads_;
    const std::size_t objectsBefore = objects_.size();
    const std::uint64_t sequenceBefore = nextSequence_;
    bool built = false;
    {
        Batch batch(*this);
        try {
            scenes_[buildIndex].builder(*this);
            built = true;
        } catch (const ContentError& e) {
            error = e.what();
        }
        if (!built) {
            // Inside the batch nothing the builder made has been created yet: it goes without
            // running a hook, and so do components it added to objects that were there before.
            std::vector<SceneObject*> made;
            for (std::size_t i = objectsBefore; i < objects_.size(); ++i) {
                made.push_back(objects_[i].get());
            }
            for (SceneObject* o : made) Destroy(*o);
            for (Component* c : std::vector<Component*>(behaviours_)) {
                if (c->sequence_ >= sequenceBefore) Destroy(*c);
            }
            FlushDestroyed();
        }
    }
    if (!built) {
        activeScene_.clear();
        activeBuildIndex_ = -1;
        return false;
    }
    for (auto& s : systems_) s->SceneLoaded();
    return true;
}

}  // namespace engine
