#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Listener.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

class VirtualInput;
class TweenSystem;
class StoredSettings;
class Platform;
class BackgroundWriter;
struct AudioChannels;

/// An engine service stepped by the frame loop (the physics world is one).
class System {
public:
    virtual ~System() = default;
    /// Runs in each fixed step, after the components' OnFixedUpdate hooks.
    virtual void FixedStep(float dt) {}
    /// Runs when a scene object is about to be deleted (end of frame or scene unload).
    virtual void ObjectDeleting(SceneObject& object) {}
    /// Runs once a frame, after the input update and before the per-frame hooks (the ad SDK
    /// delivers its main-thread queue here).
    virtual void FrameStep() {}
    /// Runs once a scene load has built the new scene's objects (the ad SDK keeps its overlay
    /// over them from then on).
    virtual void SceneLoaded() {}
};

/// Progress of an asynchronous scene load: it climbs from 0 to 1 over a few frames, and the
/// scene switches (isDone) at the end of the first frame that began with progress at 1.
struct AsyncLoad {
    float progress = 0.0f;
    bool isDone = false;
    /// The scene could not be built (a content error, logged): the runtime went to its
    /// fallback scene instead. Set together with isDone.
    bool failed = false;
};

/// Creates the objects of one scene.
using SceneBuilderFn = std::function<void(Runtime&)>;

struct RuntimeOptions {
    /// Folder for stored settings, save files and the log; empty: the platform default.
    std::string dataDir;
    /// The running platform's id ("Linux", "Android", "IPhonePlayer", ...).
    std::string platformId = "Linux";
    float fixedDeltaTime = 0.02f;
    /// Longest frame time the scaled clock accepts.
    float maximumDeltaTime = 1.0f / 3.0f;
    /// Most fixed steps one frame runs; scaled time beyond them is dropped, so a frame's cost
    /// stays bounded at any time scale (at 60 frames a second and a time scale of 100, a frame
    /// needs 84).
    int maximumFixedSteps = 100;
    /// Spawn the system opener for addresses (false: only log them, as headless runs do).
    bool openAddresses = false;
    /// Show each station's controls overlay the first time it plays (a player at the window);
    /// headless, scripted and picture runs leave it off unless asked.
    bool controlsOnFirstPlay = false;
    /// Seed of the runtime's random numbers, so that runs repeat.
    std::uint32_t seed = 1;
    /// Replace the save file and the stored settings on a writer thread (the game's own runs),
    /// so a frame never waits for its own flushes to disk (the next frame waits for what is
    /// left of them); false writes each at once, on the caller's thread.
    bool writeInBackground = false;
};

/// The running game: scene objects, the frame loop, time, scene loading, input, tweens,
/// platform services and stored settings. One runtime is current at a time; the static
/// facades (Time, SceneManager, Input, ...) reach it.
class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The current runtime; throws when there is none.
    static Runtime& Current();
    static bool HasCurrent();

    // Objects.
    /// Creates a root object (or a child of `parent`), active unless told otherwise.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    /// The first active object with this name, searched in hierarchy order, or null.
    SceneObject* Find(std::string_view name) const;
    /// An object by path "Root/Child/..." (inactive ones too), or null.
    SceneObject* FindPath(std::string_view path) const;
    /// Every active component of type T, in hierarchy order.
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const;
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    /// Marks an object for deletion at the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    /// Deletes at once what Destroy has marked, instead of at the end of the frame: for taking
    /// content away while a scene's load batch is still open, before any of it has run, so that
    /// references to it read as absent from the first hook on. Never from inside a hook.
    void DeleteDestroyedNow() { FlushDestroyed(); }

    /// While a batch is open, create and enable steps wait; closing the outermost batch runs
    /// them for everything made inside, in hierarchy order. Scene builders run in a batch.
    class Batch {
    public:
        explicit Batch(Runtime& rt);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Runtime& rt_;
    };

    // Frames.
    /// Runs one frame of `realSeconds` real time.
    void Frame(float realSeconds);
    std::uint64_t FrameCount() const { return frameCount_; }
    double TimeSinceStart() const { return time_; }
    double RealTime() const { return realTime_; }
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    /// Scales the game clock from the next frame: 0 stops it, values are held to 0..kMaxTimeScale,
    /// and a value that is not a number is refused with an error line (the scale stays).
    void SetTimeScale(float scale);
    /// The fastest the game clock may run against the real one.
    static constexpr float kMaxTimeScale = 100.0f;
    float FixedDeltaTime() const { return options_.fixedDeltaTime; }
    bool InFixedStep() const { return inFixedStep_; }

    /// Calls every component's OnApplicationPause.
    void SetApplicationPaused(bool paused);
    /// Asks the game loop to end.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Scenes.
    /// Appends a scene to the build order.
    void RegisterScene(std::string name, SceneBuilderFn builder);
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    const std::string& SceneName(int buildIndex) const { return scenes_.at(buildIndex).name; }
    int BuildIndexOf(std::string_view name) const;
    /// Loads a scene now (outside frames: tests and start-up). False when the name is not in
    /// the build order or its builder met a content error (then the fallback was loaded).
    bool LoadSceneNow(std::string_view name);
    /// Where a load goes when the scene's builder throws a content error: this scene (the
    /// main menu), or the scene loaded before when it is this one that failed. Empty: always
    /// the scene loaded before. The half-built scene is discarded before any of it runs.
    void SetFallbackScene(std::string name) { fallbackScene_ = std::move(name); }
    /// Called with each component as it is attached, before any of its hooks (tests use it to
    /// take content away while a scene is being built); empty by default.
    void SetAttachObserver(std::function<void(Component&)> observer) {
        attachObserver_ = std::move(observer);
    }
    /// Queues a load for the end of this frame; an unknown scene logs an error and is ignored.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    std::shared_ptr<const AsyncLoad> LoadSceneAsync(std::string_view name);
    std::shared_ptr<const AsyncLoad> LoadSceneAsync(int buildIndex);
    const std::string& ActiveSceneName() const { return activeScene_; }
    int ActiveSceneBuildIndex() const { return activeBuildIndex_; }
    /// Scenes loaded so far (a reload of the same scene counts too).
    std::uint64_t SceneLoadCount() const { return sceneLoads_; }
    /// How many times an object has been moved under another parent, for systems that cache
    /// what an object's ancestors hold.
    std::uint64_t ParentChangeCount() const { return parentChanges_; }

    // Services.
    VirtualInput& Input() { return *input_; }
    TweenSystem& Tweens() { return *tweens_; }
    StoredSettings& Settings() { return *settings_; }
    /// Which sound channels the player hears; the window's mixer follows it.
    AudioChannels& Audio() { return *audio_; }
    /// The writer thread of RuntimeOptions::writeInBackground, or none: then files are written
    /// at once. What a frame hands it (a save, the stored settings' changes, which go at the
    /// frame's end) is on disk by the end of the next frame, which waits for it if need be: a
    /// kill loses at most the frame in which a change was made. Its failures are logged at
    /// the end of the frame they are found in.
    BackgroundWriter* Writer() { return writer_.get(); }
    Platform& GetPlatform() { return *platform_; }
    const RuntimeOptions& Options() const { return options_; }
    /// Random numbers for game code, seeded from the options.
    std::mt19937& Random() { return random_; }
    void AddSystem(std::unique_ptr<System> system);
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        return nullptr;
    }

    // Routines and delayed calls (used by Component).
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(Component& owner, RoutineHandle handle);
    void StopRoutinesOf(Component& owner);
    void AddDelayedCall(const Listener<>& listener, float seconds);
    void CancelDelayedCalls(const Component& owner);
    /// Number of routines alive (for tests and dumps).
    std::size_t RoutineCount() const;

private:
    friend class SceneObject;
    friend class Component;

    struct SceneEntry {
        std::string name;
        SceneBuilderFn builder;
    };
    struct RoutineEntry {
        std::uint64_t id;
        Component* owner;
        Routine::Handle handle;
        bool running;
        bool cancelled;
    };
    struct DelayedCall {
        Listener<> listener;
        double until;
        std::uint64_t afterFrame;
        bool done;
    };
    struct PendingLoad {
        int buildIndex = -1;
        std::shared_ptr<AsyncLoad> async;
    };

    // Lifecycle plumbing.
    void ComponentAttached(Component& c);
    void ComponentBecameLive(Component& c);
    void ActivateNow(Component& c);
    void DeactivateNow(Component& c);
    void RunStarts();
    template <class Hook>
    void WalkBehaviours(Hook hook, const char* name, std::uint8_t hookless);
    void RefreshHooked();
    void ResumeRoutines();
    void RunDelayedCalls();
    void FinishRoutine(std::size_t index);
    /// Stops `owner`'s routine `id`, or all of them for 0.
    void StopRoutines(Component& owner, std::uint64_t id);
    void DropFinishedRoutines();
    void EndOfFrame();
    void ReportWriteFailures();
    void FlushDestroyed();
    void DeleteTree(SceneObject& object);
    bool DoLoad(int buildIndex);
    /// Runs scene `buildIndex`'s builder; on a content error discards what it made and
    /// returns false with the error's text in `error`.
    bool Build(int buildIndex, std::string& error);
    bool QueueLoad(int buildIndex, std::shared_ptr<AsyncLoad> async);
    int BuildIndexOrLog(std::string_view name) const;
    void CollectHierarchy(std::vector<SceneObject*>& out, bool includeInactive) const;

    RuntimeOptions options_;
    Runtime* previous_ = nullptr;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> behaviours_;  // sorted by execution order, then creation
    std::vector<Component*> walk_;        // reused snapshot of behaviours_
    // behaviours_ less the components whose type has no fixed update, update, late update:
    // most components (renderers, colliders, controls) have none, and walking them each frame
    // costs more than the hooks that run. Rebuilt when behaviours_ changes or a walk finds out.
    // Only started components: a walk skips the others, and a start happens only at the top
    // of a frame, so the inactive parts of a scene (levels not played) cost nothing a frame.
    std::vector<Component*> hooked_[3];
    bool hookedDirty_ = true;
    std::vector<Component*> pendingStarts_;
    std::vector<Component*> startBatch_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<SceneObject*> batchObjects_;
    int batchDepth_ = 0;
    std::uint64_t nextSequence_ = 1;

    std::vector<RoutineEntry> routines_;
    std::uint64_t nextRoutineId_ = 1;
    bool resumingRoutines_ = false;
    std::vector<DelayedCall> delayedCalls_;
    bool runningDelayedCalls_ = false;

    std::uint64_t frameCount_ = 0;
    double time_ = 0.0;
    double realTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    bool inFixedStep_ = false;
    bool quitRequested_ = false;

    std::vector<SceneEntry> scenes_;
    std::string activeScene_;
    int activeBuildIndex_ = -1;
    std::uint64_t sceneLoads_ = 0;
    std::uint64_t parentChanges_ = 0;
    PendingLoad pendingLoad_;
    std::shared_ptr<AsyncLoad> spareLoad_;
    std::string fallbackScene_;
    std::function<void(Component&)> attachObserver_;

    std::unique_ptr<VirtualInput> input_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<BackgroundWriter> writer_;
    // The writer's latest ticket at the end of the last frame, and the one waited for since.
    std::uint64_t handedOver_ = 0;
    std::uint64_t waitedFor_ = 0;
    std::unique_ptr<StoredSettings> settings_;
    std::unique_ptr<AudioChannels> audio_;
    std::unique_ptr<Platform> platform_;
    std::vector<std::unique_ptr<System>> systems_;
    std::mt19937 random_;
};

/// Scaled and real clocks of the current runtime.
class Time {
public:
    static float DeltaTime() { return Runtime::Current().DeltaTime(); }
    static float UnscaledDeltaTime() { return Runtime::Current().UnscaledDeltaTime(); }
    static double TimeSinceStart() { return Runtime::Current().TimeSinceStart(); }
    static double RealTime() { return Runtime::Current().RealTime(); }
    static float TimeScale() { return Runtime::Current().TimeScale(); }
    static void SetTimeScale(float scale) { Runtime::Current().SetTimeScale(scale); }
    static float FixedDeltaTime() { return Runtime::Current().FixedDeltaTime(); }
    static std::uint64_t FrameCount() { return Runtime::Current().FrameCount(); }
};

/// Scene loading on the current runtime.
class SceneManager {
public:
    static void LoadScene(std::string_view name) { Runtime::Current().LoadScene(name); }
    static void LoadScene(int buildIndex) { Runtime::Current().LoadScene(buildIndex); }
    static std::shared_ptr<const AsyncLoad> LoadSceneAsync(std::string_view name) {
        return Runtime::Current().LoadSceneAsync(name);
    }
    static std::shared_ptr<const AsyncLoad> LoadSceneAsync(int buildIndex) {
        return Runtime::Current().LoadSceneAsync(buildIndex);
    }
    static const std::string& ActiveSceneName() { return Runtime::Current().ActiveSceneName(); }
    static int ActiveSceneBuildIndex() { return Runtime::Current().ActiveSceneBuildIndex(); }
};

template <class T>
std::vector<T*> Runtime::FindComponents(bool includeInactive) const {
    std::vector<SceneObject*> all;
    CollectHierarchy(all, includeInactive);
    std::vector<T*> out;
    for (SceneObject* o : all) {
        for (const auto& c : o->Components()) {
            if (c->destroyPending_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    return out;
}

template <class T>
T* Runtime::FindComponent(bool includeInactive) const {
    std::vector<SceneObject*> all;
    CollectHierarchy(all, includeInactive);
    for (SceneObject* o : all) {
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace engine
