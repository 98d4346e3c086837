/*
 * Steps particle emitters and animation controllers through a fixed number of frames and checks
 * the state they reach. A frame is a sixtieth of a second of game time, so the expected counts,
 * positions and angles follow from the frame count. Emitters are built per test with their start
 * flag chosen. Controllers share one object with a blended offset and a steady turn, each switched
 * by a named bool.
 */
#include <gtest/gtest.h>

#include "engine/render/AnimationController.h"
#include "engine/render/ParticleEmitter.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AnimationController;
using engine::ParticleEmitter;
using engine::Vec3;
using engine::Vec4;

class ParticleEmitterTest : public testing_support::SceneFixture {
protected:
    ParticleEmitter& MakeEmitter(bool playOnEnable) {
        ParticleEmitter* e = nullptr;
        Build([&](engine::Runtime& rt) {
            e = &rt.CreateObject("Sparks").AddComponent<ParticleEmitter>();
            // Set after AddComponent, yet it still decides whether the emitter is playing once
            // Build returns, so it has to be assigned inside this callback.
            e->playOnEnable = playOnEnable;
            // Sixty a second is one particle a frame: 10 frames give 10 particles.
            e->emissionRate = 60.0f;
        });
        return *e;
    }
};

TEST_F(ParticleEmitterTest, PlaysWhenShownAndStopsWhenHidden) {
    ParticleEmitter& e = MakeEmitter(true);
    EXPECT_TRUE(e.IsPlaying());
    Frames(10);
    EXPECT_EQ(e.Particles().size(), 10u);

    e.Owner().SetActive(false);
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_TRUE(e.Particles().empty());
    e.Owner().SetActive(true);
    EXPECT_TRUE(e.IsPlaying());
}

TEST_F(ParticleEmitterTest, StartColourTintsParticlesBornAfterIt) {
    ParticleEmitter& e = MakeEmitter(false);
    EXPECT_FALSE(e.IsPlaying());
    e.Play();
    Frames(3);
    // Three white particles exist by now. The next three frames add black ones, so indices 0 to 2
    // stay white and 3 to 5 are black.
    e.startColor = Vec4(0, 0, 0, 1);
    Frames(3);
    ASSERT_EQ(e.Particles().size(), 6u);
    EXPECT_EQ(e.Particles()[0].color, Vec4(1, 1, 1, 1));
    EXPECT_EQ(e.Particles()[5].color, Vec4(0, 0, 0, 1));

    // Stopping lets the live particles run out their lifetime.
    e.Stop();
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_TRUE(e.IsAlive());
    // One frame more than a second, enough for the youngest particle to run out too.
    Frames(61);
    EXPECT_FALSE(e.IsAlive());
}

TEST_F(ParticleEmitterTest, NothingMovesWhileGameTimeIsStopped) {
    ParticleEmitter& e = MakeEmitter(true);
    Frames(2);
    // Held by value, so the comparison below is with the old position and not with the live
    // particle.
    const Vec3 at = e.Particles()[0].position;
    // Frames still run at scale zero, but no time passes in them: nothing is born and nothing
    // moves.
    Rt().SetTimeScale(0.0f);
    Frames(10);
    EXPECT_EQ(e.Particles().size(), 2u);
    EXPECT_EQ(e.Particles()[0].position, at);
}

class AnimationControllerTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        Build([&](engine::Runtime& rt) {
            auto& lifter = rt.CreateObject("Lifter");
            lifter.SetLocalPosition(Vec3(0, 1, 0));
            anim = &lifter.AddComponent<AnimationController>();
            anim->AddBool("Up");
            anim->AddBool("Spin");
            // "Up" adds 2 to y, blended over half a second. "Spin" has no offset and turns 90
            // degrees a second about y.
            anim->AddMotion({"Up", {}, Vec3(0), Vec3(0, 2, 0), 0.5f});
            anim->AddMotion({"Spin", {}, Vec3(0, 90, 0), Vec3(0), 1.0f});
        });
    }
    AnimationController* anim = nullptr;
};

TEST_F(AnimationControllerTest, OffsetBlendsInWhileTrueAndBackWhenFalse) {
    Frames(5);
    EXPECT_EQ(anim->Owner().LocalPosition(), Vec3(0, 1, 0));
    anim->SetBool("Up", true);
    EXPECT_TRUE(anim->GetBool("Up"));
    Frames(15);  // a quarter second: half way
    // The offset is added to the resting height of 1: 15 of 30 frames give weight 0.5, so 1 + 0.5
    // * 2 = 2.
    EXPECT_NEAR(anim->Owner().LocalPosition().y, 2.0f, 1e-3f);
    Frames(30);
    // 45 frames are more than the blend needs. The weight stops at 1, so the height stays at 1 + 2
    // = 3.
    EXPECT_NEAR(anim->Owner().LocalPosition().y, 3.0f, 1e-5f);
    EXPECT_EQ(anim->MotionWeight(0), 1.0f);
    anim->SetBool("Up", false);
    Frames(30);
    EXPECT_NEAR(anim->Owner().LocalPosition().y, 1.0f, 1e-5f);
}

TEST_F(AnimationControllerTest, SpinTurnsOnlyWhileTrue) {
    anim->SetBool("Spin", true);
    Frames(60);
    EXPECT_NEAR(anim->Owner().EulerAngles().y, 90.0f, 0.05f);
    anim->SetBool("Spin", false);
    Frames(30);
    // Unlike an offset, a turn is not undone when its bool goes false: the angle reached is kept.
    EXPECT_NEAR(anim->Owner().EulerAngles().y, 90.0f, 0.05f);
}

TEST_F(AnimationControllerTest, UnknownParameterIsLoggedAndIgnored) {
    anim->SetBool("Down", true);
    EXPECT_FALSE(anim->GetBool("Down"));
    // One message from SetBool and one from GetBool. HasParameter is called after the count, so
    // this does not test whether it logs.
    EXPECT_EQ(Errors("no parameter \"Down\""), 2);
    EXPECT_FALSE(anim->HasParameter("Down"));
}

}  // namespace
