/*
 * Checks how the two singleton bases find, create and keep their instance in a running scene. Each
 * test fills a scene, reads Instance() and compares the pointer with what the scene holds and what
 * was logged. The order of reads matters: the first may create an object, and later ones must give
 * the same pointer until that object is destroyed.
 */
#include <gtest/gtest.h>

#include "game/core/SceneSingleton.h"
#include "tests/support/SceneFixture.h"

namespace game {
// Stand-ins for the mission mode's singleton types.
class MissionBehavior : public SceneSingleton<MissionBehavior> {};
class KeptAcrossScenes : public PersistentSceneSingleton<KeptAcrossScenes> {};
}  // namespace game

namespace {

using game::KeptAcrossScenes;
using game::MissionBehavior;

class Singletons : public testing_support::SceneFixture {};

TEST_F(Singletons, AMissingSceneSingletonIsCreatedHiddenOnceAndKept) {
    MissionBehavior* first = MissionBehavior::Instance();
    ASSERT_NE(first, nullptr);
    const engine::SceneObject& holder = first->Owner();
    EXPECT_TRUE(holder.Flags() & engine::HideInHierarchy);
    EXPECT_TRUE(holder.Flags() & engine::DontSave);
    EXPECT_EQ(holder.Parent(), nullptr);
    EXPECT_EQ(MissionBehavior::Instance(), first);
    EXPECT_EQ(Rt().FindComponents<MissionBehavior>().size(), 1u);

    // Once destroyed, the next read searches again.
    engine::Component::Destroy(first->Owner());
    Frames(1);
    MissionBehavior* again = MissionBehavior::Instance();
    // Only non-null is asked of the new pointer. A fresh object may be placed at the old address,
    // so a comparison with first would prove nothing.
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(Singletons, TwoInTheSceneLogTheTypeNameOnceAndTheFirstServes) {
    MissionBehavior* a = &Rt().CreateObject("A").AddComponent<MissionBehavior>();
    Rt().CreateObject("B").AddComponent<MissionBehavior>();
    EXPECT_EQ(MissionBehavior::Instance(), a);
    EXPECT_EQ(MissionBehavior::Instance(), a);
    // Two reads have been made by now, so a count of 1 shows that the second read did not log
    // again.
    EXPECT_EQ(Errors("There is more than one MissionBehavior in the scene."), 1);
    EXPECT_EQ(Errors(), 1);
}

TEST_F(Singletons, PersistentSingletonKeepsTheFirstAndLaterOnesRemoveTheirObject) {
    Rt().RegisterScene("One", [](engine::Runtime& rt) {
        rt.CreateObject("Keeper").AddComponent<KeptAcrossScenes>();
    });
    Rt().RegisterScene("Two", [](engine::Runtime& rt) {
        rt.CreateObject("Keeper2").AddComponent<KeptAcrossScenes>();
    });
    Rt().LoadSceneNow("One");
    KeptAcrossScenes* first = KeptAcrossScenes::Instance();
    ASSERT_NE(first, nullptr);
    // The load is only requested here; two frames later scene Two has been built and its duplicate
    // is gone.
    Rt().LoadScene("Two");
    Frames(2);
    EXPECT_EQ(KeptAcrossScenes::Instance(), first);
    EXPECT_NE(Rt().Find("Keeper"), nullptr);
    EXPECT_EQ(Rt().Find("Keeper2"), nullptr);
}

}  // namespace
