/*
 * Drives a paint station frame by frame against a small hand-built scene: a car, a colour picker
 * and three spray arms. The fixture wires the scene into the level and runs one frame, so a test
 * begins with the level started and no button held. From there a test sets the "Fire2" button and
 * the picked colour, advances fixed quarter-second frames, and reads back the arm index, the paint
 * time and the car's materials. Time counts only while the button is held, so the number of frames
 * run under Hold(true) decides which arm is active.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/VirtualInput.h"
#include "engine/render/AnimationController.h"
#include "engine/render/ParticleEmitter.h"
#include "game/levels/Level3.h"
#include "tests/game/levels/LevelsTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Vec4;
using levels_test::Station;

// A quarter second a frame: 40 frames of spraying are exactly 10 s, the 41st passes them.
constexpr float kDt = 0.25f;
// 0.25 has an exact float value, so forty additions give 10.0 without rounding drift and the tests
// can tell "exactly ten" from "more than ten".
constexpr int kFramesToTen = 40;

class PaintLevelTest : public testing_support::SceneFixture {
protected:
    PaintLevelTest() {
        Build([&](engine::Runtime& rt) {
            engine::SceneObject& levelObject = rt.CreateObject("PaintLevel");
            // Switched off before the component is added, so the level is inactive while the
            // references below are filled in.
            levelObject.SetActive(false);
            level = &levelObject.AddComponent<game::Level3>();
            station = levels_test::BuildStation(rt, 2, *level);
            state = levels_test::CarState();
            level->carState = state;
            car = &levels_test::Car(rt);
            level->car = car;
            level->carInitPoint = &rt.CreateObject("CarInitPoint");
            level->carInitPoint->SetPosition({0, 0, 3});
            level->paintButton = &rt.CreateObject("PaintButton");
            // The button starts hidden, as does the picker below, so finding them active after the
            // first frame shows that the level opened them.
            level->paintButton->SetActive(false);
            paint = std::make_shared<engine::Material>("paint");
            level->carPaintMaterial = paint;
            engine::SceneObject& pickerObject = rt.CreateObject("ColorPicker");
            picker = &pickerObject.AddComponent<engine::ColorPicker>();
            pickerObject.SetActive(false);
            level->colorPicker = picker;
            level->paintAudio = &rt.CreateObject("SprayAudio").AddComponent<engine::SoundSource>();
            // Longer than the longest unbroken hold here (3 x 41 frames, 30.75 s), so the clip
            // cannot run out by itself and a silent source means it was stopped.
            level->paintAudio->clip = engine::AudioClip::Silent("spray", 100.0f);
            for (int i = 0; i < 3; ++i) {
                engine::SceneObject& o = rt.CreateObject("PaintArm" + std::to_string(i));
                auto& arm = o.AddComponent<game::CraneControls>();
                arm.canControl = false;
                for (auto* j : {&arm.armBase, &arm.firstArm, &arm.secondArm, &arm.thirdArm}) {
                    // No test moves the joints, so all four can point at the arm's own object.
                    j->armTransform = &o;
                }
                arm.audioSource = level->paintAudio;
                // The flag must exist under this exact name, because Spraying() reads it back.
                o.AddComponent<engine::AnimationController>().AddBool("paint");
                auto& spray = rt.CreateObject("Spray", &o).AddComponent<engine::ParticleEmitter>();
                // With autoplay off, IsPlaying() turns true only once something has started the
                // emitter.
                spray.playOnEnable = false;
                level->roticArms.emplace_back(&arm);
                level->particles.emplace_back(&spray);
            }
        });
        // The level's first frame runs with the button up, so paintTime is still 0 when a test
        // begins to hold.
        Frames(1, kDt);
    }

    // The button keeps this state over later frames until the next call.
    void Hold(bool held) { Rt().Input().SetButton("Fire2", held); }
    // Needs both the arm's animation flag and its particles, so it turns false as soon as either
    // one stops.
    bool Spraying(int arm) const {
        return level->roticArms[arm]->Owner().GetComponent<engine::AnimationController>()->GetBool(
                   "paint") &&
               level->particles[arm]->IsPlaying();
    }
    // Reads through the renderer's own material list, where the gradual tint shows; Shared() reads
    // the list that tells which material asset sits in a slot.
    engine::Material& Own(int renderer, int slot) {
        return *car->carParts.carMeshparts[renderer]->GetMaterials()[slot];
    }
    engine::AssetRef<engine::Material> Shared(int renderer, int slot) {
        return car->carParts.carMeshparts[renderer]->GetSharedMaterials()[slot];
    }

    game::Level3* level = nullptr;
    game::CarPartsController* car = nullptr;
    engine::ColorPicker* picker = nullptr;
    std::shared_ptr<game::CarStateScriptAble> state;
    std::shared_ptr<engine::Material> paint;
    Station station;
};

TEST_F(PaintLevelTest, StartsAtTheFirstArm) {
    EXPECT_TRUE(level->paintButton->ActiveSelf());
    EXPECT_TRUE(picker->Owner().ActiveSelf());
    EXPECT_FALSE(station.canvasMap->ActiveSelf());
    EXPECT_FALSE(station.mapCamera->ActiveSelf());
    EXPECT_EQ(station.armControls->alpha, 0.0f);
    EXPECT_FALSE(station.armControls->interactable);
    EXPECT_FALSE(station.armControls->blocksInput);
    EXPECT_TRUE(car->carParts.leftDoor->Owner().ActiveSelf());
    EXPECT_EQ(car->Owner().Position(), engine::Vec3(0, 0, 3));
    EXPECT_EQ(Shared(0, 0), state->carMaterials[0]);
    EXPECT_EQ(station.orbit->target.Get(), &level->roticArms[0]->Owner());
    EXPECT_TRUE(station.orbit->canRotate);
    // The objective text is revealed gradually; 20 frames are enough for its 11 characters.
    Frames(20, kDt);
    EXPECT_EQ(station.manager->uiItems.objectText->text, "objective 6");
}

TEST_F(PaintLevelTest, HoldingPaintsEachArmForJustOverTenSecondsAndEndsWithTheDialog) {
    Hold(true);
    for (int arm = 0; arm < 3; ++arm) {
        SCOPED_TRACE("arm " + std::to_string(arm));
        Frames(kFramesToTen, kDt);
        EXPECT_EQ(level->armCount, arm) << "exactly 10 s is not enough";
        EXPECT_FLOAT_EQ(level->paintTime, 10.0f);
        EXPECT_TRUE(Spraying(arm));
        EXPECT_TRUE(level->paintAudio->IsPlaying());
        // The cue of the previous arm must have ended here, otherwise the check after the next
        // frame could pass on the old sound.
        ASSERT_FALSE(station.cues->IsPlaying());

        // The 41st frame brings the time to 10.25 s, past the limit: the arm finishes, and the
        // time goes back to 0 instead of carrying over the extra 0.25 s.
        Frames(1, kDt);
        EXPECT_EQ(level->armCount, arm + 1);
        EXPECT_EQ(level->paintTime, 0.0f);
        EXPECT_FALSE(Spraying(arm));
        EXPECT_TRUE(station.SuccessCuePlaying());
        // After arm 2 there is no next arm for the camera, and roticArms[3] would be out of range.
        if (arm < 2) {
            EXPECT_EQ(station.orbit->target.Get(), &level->roticArms[arm + 1]->Owner());
            EXPECT_FALSE(station.appreciation->ActiveSelf());
        }
        // A short break lets the cue run out; the next arm starts from 0 s.
        Hold(false);
        Frames(2, kDt);
        Hold(true);
    }
    // Paint events after the last arm are ignored; the dialog comes 2 s after it finished.
    Frames(8, kDt);
    EXPECT_EQ(level->armCount, 3);
    EXPECT_TRUE(station.appreciation->ActiveSelf());
    Hold(false);
    Frames(2, kDt);
    EXPECT_FALSE(level->paintAudio->IsPlaying());
    EXPECT_EQ(Errors(), 0);
}

// 20 held frames give 5 s, the 31 released ones add nothing, and 20 more reach exactly 10 s, which
// still does not finish the arm. One more frame does.
TEST_F(PaintLevelTest, ReleasingKeepsTheTimeOfTheCurrentArm) {
    Hold(true);
    Frames(20, kDt);
    Hold(false);
    Frames(1, kDt);
    EXPECT_FALSE(Spraying(0));
    EXPECT_FALSE(level->paintAudio->IsPlaying());
    EXPECT_FLOAT_EQ(level->paintTime, 5.0f);
    Frames(30, kDt);
    EXPECT_FLOAT_EQ(level->paintTime, 5.0f);
    Hold(true);
    Frames(20, kDt);
    EXPECT_EQ(level->armCount, 0);
    Frames(1, kDt);
    EXPECT_EQ(level->armCount, 1);
}

TEST_F(PaintLevelTest, TintFadesTowardsThePickAndTheFinishingFrameDoesNotTint) {
    picker->SetColor(Vec4(1, 0, 0, 1));
    // This reference is taken before the finished paint goes into slot 2, so it goes on reading
    // the tinted material after the swap.
    engine::Material& door = Own(10, 2);
    ASSERT_EQ(door.Color(), Vec4(1, 1, 1, 1));
    Hold(true);
    Frames(1, kDt);
    // Factor (0.25 / 10) x 0.25 of the way from white to red.
    EXPECT_FLOAT_EQ(door.Color().g, 1.0f - 0.025f * kDt);
    EXPECT_EQ(door.Color().r, 1.0f);
    float last = door.Color().g;
    for (int i = 1; i < kFramesToTen; ++i) {
        Frames(1, kDt);
        EXPECT_LT(door.Color().g, last);
        last = door.Color().g;
    }
    // The step grows by 0.00625 each frame and starts from the colour already reached, so after 40
    // frames only about 0.004 of the green is left. Steps measured from the original white would
    // never get this low.
    EXPECT_LT(last, 0.05f) << "ten seconds close nearly all the distance";
    const Vec4 before = door.Color();
    Frames(1, kDt);
    EXPECT_EQ(level->armCount, 1);
    EXPECT_EQ(door.Color(), before) << "the finishing frame does not tint";
    // The tinted material is replaced by the common paint, which holds the exact picked colour and
    // not the nearly red one reached by fading.
    EXPECT_EQ(Shared(10, 2).Get(), paint.get());
    EXPECT_EQ(paint->Color(), Vec4(1, 0, 0, 1));
}

TEST_F(PaintLevelTest, TheSecondArmTintsRendererTwelveWithRendererThreeThenDresses) {
    picker->SetColor(Vec4(0, 0, 1, 1));
    Hold(true);
    // The button is never released, so arm 1 starts counting right after arm 0 finishes: 41
    // frames, then 20 more for 5 s.
    Frames(kFramesToTen + 1 + 20, kDt);  // arm 0 done, arm 1 halfway
    ASSERT_EQ(level->armCount, 1);
    engine::AssetRef<engine::Material> tinted = Shared(3, 0);
    // Both renderers hold the same material object during the spraying, so a tint on one shows on
    // the other.
    EXPECT_EQ(Shared(12, 0), tinted);
    EXPECT_LT(tinted->Color().r, 1.0f);
    EXPECT_EQ(tinted->Color().b, 1.0f);
    // 20 + 21 = 41 frames complete arm 1. Renderer 12 then leaves the shared material for a door
    // material, while renderer 3 gets the paint in slot 0.
    Frames(21, kDt);
    ASSERT_EQ(level->armCount, 2);
    EXPECT_EQ(Shared(12, 0), state->doorMaterils[2]);
    EXPECT_EQ(car->carParts.carMeshparts[3]->GetSharedMaterials(),
              (std::vector<engine::AssetRef<engine::Material>>{paint, state->doorMaterils[0]}));
    auto* trim =
        car->carParts.carMeshparts[3]->Owner().Child(0).GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(trim->GetSharedMaterial(), state->doorMaterils[0]);
}

TEST_F(PaintLevelTest, FinishedSurfacesShareThePaintPickedWhenTheLastArmFinished) {
    const Vec4 blue(0, 0, 1, 1);
    const Vec4 green(0, 1, 0, 1);
    picker->SetColor(blue);
    Hold(true);
    Frames(kFramesToTen + 1, kDt);
    EXPECT_EQ(paint->Color(), blue);
    Frames(kFramesToTen + 1, kDt);
    // Picked after two arms have finished in blue. Their surfaces hold the same paint object, so
    // recolouring it when arm 2 finishes turns them green as well.
    picker->SetColor(green);
    Frames(kFramesToTen + 1, kDt);
    ASSERT_EQ(level->armCount, 3);
    EXPECT_EQ(paint->Color(), green);
    for (auto [renderer, slot] : {std::pair{10, 2}, std::pair{11, 2}, std::pair{3, 0}}) {
        EXPECT_EQ(Shared(renderer, slot).Get(), paint.get()) << "renderer " << renderer;
    }
}

}  // namespace
