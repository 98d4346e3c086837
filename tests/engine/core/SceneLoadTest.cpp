#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"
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

}  // namespace
