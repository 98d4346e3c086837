#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/storage/StoredSettings.h"
#include "tests/support/SceneFixture.h"

namespace {

class SceneLoads : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        Rt().RegisterScene("First", [](engine::Runtime& rt) { rt.CreateObject("one"); });
        Rt().RegisterScene("Second", [](engine::Runtime& rt) { rt.CreateObject("two"); });
        Rt().LoadSceneNow("First");
    }
};

TEST_F(SceneLoads, SynchronousLoadHappensAtTheEndOfTheFrame) {
    engine::SceneManager::LoadScene("Second");
    EXPECT_NE(Rt().Find("one"), nullptr);
    Frames(1);
    EXPECT_EQ(Rt().Find("one"), nullptr);
    EXPECT_NE(Rt().Find("two"), nullptr);
    engine::SceneManager::LoadScene(0);
    Frames(1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "First");
}

TEST_F(SceneLoads, AsynchronousLoadReportsProgressOverSeveralFrames) {
    auto load = engine::SceneManager::LoadSceneAsync("Second");
    ASSERT_TRUE(load);
    std::vector<float> progress;
    while (!load->isDone && progress.size() < 20) {
        Frames(1);
        progress.push_back(load->progress);
    }
    ASSERT_TRUE(load->isDone);
    EXPECT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(Rt().ActiveSceneBuildIndex(), 1);
}

TEST_F(SceneLoads, UnknownSceneLogsAnErrorAndKeepsTheCurrentOne) {
    engine::SceneManager::LoadScene("Nowhere");
    engine::SceneManager::LoadScene(7);
    EXPECT_EQ(engine::SceneManager::LoadSceneAsync(-1), nullptr);
    Frames(2);
    EXPECT_EQ(Errors("\"Nowhere\" is not in the build order"), 1);
    EXPECT_EQ(Errors("no scene at build index"), 2);
    EXPECT_EQ(Rt().ActiveSceneName(), "First");
    EXPECT_NE(Rt().Find("one"), nullptr);
}

// --- a builder that meets a content error -------------------------------------------------

// Scenes of recorded components; "Broken" makes objects, adds a component to the survivor of
// "First" and then reads a reference nobody set, as a builder reading another's work would.
class BrokenSceneLoads : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        auto recorded = [this](engine::Runtime& rt, const char* name) {
            auto& r = rt.CreateObject(name).AddComponent<testing_support::Recorder>();
            r.tag = name;
            r.journal = &journal;
        };
        Rt().RegisterScene("First", [recorded](engine::Runtime& rt) {
            recorded(rt, "one");
            rt.CreateObject("keeper").DontDestroyOnLoad();
        });
        Rt().RegisterScene("Broken", [this, recorded](engine::Runtime& rt) {
            recorded(rt, "half");
            auto& extra = rt.FindPath("keeper")->AddComponent<testing_support::Recorder>();
            extra.tag = "extra";
            extra.journal = &journal;
            engine::Ref<engine::SceneObject> unset;
            engine::Need(unset, "Thing.point").SetActive(true);
            recorded(rt, "never");
        });
        Rt().RegisterScene("Menu", [recorded](engine::Runtime& rt) { recorded(rt, "menu"); });
        Rt().LoadSceneNow("First");
        Frames(1);
        journal.clear();
    }
    // Nothing of the half-built scene exists or ran, the keeper lives on, one error line names
    // the scene and the reference and says where the game went.
    void ExpectFellBackTo(const std::string& scene, const std::string& first) {
        EXPECT_EQ(Rt().ActiveSceneName(), scene);
        EXPECT_EQ(Rt().Find("half"), nullptr);
        EXPECT_EQ(Rt().Find("never"), nullptr);
        ASSERT_NE(Rt().Find("keeper"), nullptr);
        EXPECT_EQ(Rt().Find("keeper")->GetComponent<testing_support::Recorder>(), nullptr);
        for (const std::string& entry : journal) {
            EXPECT_TRUE(entry.rfind("half:", 0) != 0 && entry.rfind("extra:", 0) != 0) << entry;
        }
        EXPECT_NE(std::find(journal.begin(), journal.end(), first), journal.end());
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(Errors("content error while building scene \"Broken\": missing reference "
                         "Thing.point; going to \"" +
                         scene + "\" instead"),
                  1);
    }
    std::vector<std::string> journal;
};

TEST_F(BrokenSceneLoads, EachKindOfLoadGoesBackToTheSceneBeforeAndTheGameRunsOn) {
    struct Case {
        const char* kind;
        void (*load)(engine::Runtime&);
    };
    const Case cases[] = {
        {"at the end of the frame", [](engine::Runtime& rt) { rt.LoadScene("Broken"); }},
        {"over frames", [](engine::Runtime& rt) { rt.LoadSceneAsync("Broken"); }},
        {"at once", [](engine::Runtime& rt) { EXPECT_FALSE(rt.LoadSceneNow("Broken")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        engine::Log::StartCapture();
        Rt().LoadSceneNow("First");
        journal.clear();
        c.load(Rt());
        Frames(8);
        ExpectFellBackTo("First", "one:create");
        // The scene it went back to plays: its component has been through its start and frames.
        EXPECT_NE(std::find(journal.begin(), journal.end(), "one:update"), journal.end());
        // And later loads work as before.
        Rt().LoadScene("Menu");
        Frames(1);
        EXPECT_EQ(Rt().ActiveSceneName(), "Menu");
    }
}

TEST_F(BrokenSceneLoads, AnAsynchronousLoadEndsDoneAndFailedInTheFallbackScene) {
    Rt().SetFallbackScene("Menu");
    const auto load = Rt().LoadSceneAsync("Broken");
    ASSERT_TRUE(load);
    for (int i = 0; i < 20 && !load->isDone; ++i) Frames(1);
    EXPECT_TRUE(load->isDone);
    EXPECT_TRUE(load->failed);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    ExpectFellBackTo("Menu", "menu:create");
    // A load that works is not failed.
    const auto good = Rt().LoadSceneAsync("First");
    for (int i = 0; i < 20 && !good->isDone; ++i) Frames(1);
    EXPECT_TRUE(good->isDone);
    EXPECT_FALSE(good->failed);
}

TEST_F(BrokenSceneLoads, TheFallbackThatFailsGoesToTheSceneBeforeAndAFirstLoadToTheFallback) {
    // The fallback is the broken scene itself: back to the one before.
    Rt().SetFallbackScene("Broken");
    Rt().LoadScene("Broken");
    Frames(2);
    ExpectFellBackTo("First", "one:create");

    // With nothing loaded before, a broken first scene goes to the fallback.
    Restart();
    SetUp();
    Rt().SetFallbackScene("Menu");
    engine::Log::StartCapture();
    EXPECT_FALSE(Rt().LoadSceneNow("Broken"));
    Frames(1);
    EXPECT_EQ(Rt().ActiveSceneName(), "Menu");
    EXPECT_EQ(Errors("going to \"Menu\" instead"), 1);
}

TEST_F(BrokenSceneLoads, WhatThePlayerChoseIsWrittenWhenALoadFails) {
    Rt().Settings().SetInt("TermsShown", 1);
    Rt().LoadScene("Broken");
    Frames(1);
    // Read from the disk as the next start would, while this run goes on.
    engine::StoredSettings onDisk(Rt().Settings().Path());
    EXPECT_EQ(onDisk.GetInt("TermsShown", 0), 1);
}

}  // namespace
