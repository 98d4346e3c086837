/*
 * Sets up the bench with random slider positions, then turns slider moves into smoke colour and
 * label text. OnFuelSlider writes cofficient, OnUpdate derives co2Value from it each frame, and
 * the handler's own call count starts the end routine. Init draws rand once, so the smoke's scale
 * holds for the whole run.
 */
#include "game/levels/Level6.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/scene/Runtime.h"
#include "game/flow/GameManager.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "packages/vehicle/DrivingButton.h"

namespace game {
namespace {

// A value from lo to hi, both ends included, from the runtime's seeded sequence.
float RangeInclusive(engine::Runtime& rt, float lo, float hi) {
    const std::uint32_t r = rt.Random()();
    // Dividing by the largest 32-bit value lets u reach both ends: r = 0 gives 0 and r =
    // 4294967295 gives 1. The division is done in double because float cannot hold that divisor
    // exactly.
    const float u = static_cast<float>(static_cast<double>(r) / 4294967295.0);
    return lo + (hi - lo) * u;
}

}  // namespace

void Level6::Init() {
    engine::Runtime& rt = GetRuntime();
    rand = RangeInclusive(rt, 0.6f, 1.4f);
    gpManager = GamePlayManager::Instance();
    gpManager->uiItems.canvasMap->SetActive(false);
    gpManager->gpItems.mapCamera->Owner().SetActive(false);
    gpManager->gpItems.camera->Owner().SetActive(false);

    car->SetActive(false);
    _RPMCamera->SetActive(true);
    lifter->Owner().SetActive(true);

    engine::Slider& fuel = *fuelSlider;
    fuel.SetValue(RangeInclusive(rt, fuel.Min(), fuel.Max()));
    engine::Slider& air = *airSlider;
    air.SetValue(RangeInclusive(rt, air.Min(), air.Max()));

    lifter->SetBool("Up", true);
    vehicle::CarController& controller = *carController;
    controller.canControl = true;
    controller.SetSteering(1.0f);
    otherControls->SetActive(false);
    vehicleControls->SetActive(true);
    gpManager->ShowAndChangeText(14);
    level6Items->SetActive(true);
    vehicle::DrivingButton& steerLeft =
        vehicle::DrivingButton::Find(*vehicleControls, vehicle::DrivingButton::Kind::SteerLeft);
    steerLeft.isHeld = true;
}

void Level6::OnUpdate() {
    // 1 / 0 is positive infinity; written out so that no platform traps on it.
    co2Value = cofficient == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / cofficient;
}

void Level6::OnFuelSlider() {
    // Fuel 5 and air 10 give 0.5; with rand at 1.0 the smoke is mid grey, and a ratio of 1 or more
    // is full white.
    cofficient = fuelSlider->Value() * airSlider->Value() / 100.0f;
    // rand is drawn from 0.6 to 1.4, so the divisor is never 0.
    const float t = std::clamp(cofficient / rand, 0.0f, 1.0f);
    exaustParticles->startColor = engine::Vec4(t, t, t, 1.0f);

    // The largest float has 39 digits before the point, so with sign, decimals and terminator it
    // takes 44 bytes and fits.
    char text[48];
    if (std::isinf(co2Value)) {
        std::snprintf(text, sizeof text, "%sInfinity", co2Value < 0.0f ? "-" : "");
    } else {
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(co2Value));
    }
    _CO2Text->text = text;

    ++count;
    // The flag is set inside the routine, so later slider changes still recolour the smoke but
    // start no second ending.
    if (count > 15 && !isGameover) StartRoutine(LevelEndCoroutine());
}

engine::Routine Level6::LevelEndCoroutine() {
    isGameover = true;
    GamePlayManager::instance->PlayAudioClip(1);
    exaustParticles->startColor = engine::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    co_await engine::Wait(2.0f);
    GameManager::Required().ShowAppreciationDialog();
}

}  // namespace game
