#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace testing_support {

/// A headless runtime with its own temporary data folder and a captured log. Tests build small
/// scenes with the same builder API as the game's content and step frames.
class SceneFixture : public ::testing::Test {
protected:
    SceneFixture();
    ~SceneFixture() override;
    /// Ends the runtime before the test's own members go, so teardown hooks can still use them.
    void TearDown() override;

    engine::Runtime& Rt() { return *runtime_; }
    /// Runs `n` frames of `dt` real seconds.
    void Frames(int n, float dt = 1.0f / 60.0f);
    /// Builds objects inside one lifecycle batch, as a scene builder would.
    template <class F>
    void Build(F&& f) {
        engine::Runtime::Batch batch(*runtime_);
        f(*runtime_);
    }
    /// Captured error lines containing `needle`.
    int Errors(const std::string& needle = "") const {
        return engine::Log::CountCaptured(engine::LogLevel::Error, needle);
    }
    int Infos(const std::string& needle = "") const {
        return engine::Log::CountCaptured(engine::LogLevel::Info, needle);
    }
    /// Replaces the runtime with a fresh one on the same data folder (a restart of the game).
    void Restart();

    std::string dataDir;
    engine::RuntimeOptions options;

private:
    std::unique_ptr<engine::Runtime> runtime_;
};

/// Appends "<tag>:<hook>" for every hook it sees to a shared journal.
class Recorder : public engine::Component {
public:
    std::string tag;
    std::vector<std::string>* journal = nullptr;
    int order = 0;

    int ExecutionOrder() const override { return order; }

protected:
    void Note(const char* hook) {
        if (journal != nullptr) journal->push_back(tag + ":" + hook);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnFixedUpdate() override { Note("fixed"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
};

}  // namespace testing_support
