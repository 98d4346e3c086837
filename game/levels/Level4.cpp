/*
 * Runs the station as a loop driven by events. Init places the car, hands control to the lifter
 * and offers part 0. After that each kLevelNextpart event raises partsIndex, shows the matching
 * slot on the car and offers the next pickable, until the list runs out and the appreciation
 * dialog is requested. Init must run before the first event, since it fills gpManager.
 */
#include "game/levels/Level4.h"

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/assembly/CarStateScriptAble.h"
#include "game/core/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"

namespace game {
namespace {

engine::MeshRenderer& Renderer(CarPartsController& car, int index) {
    return *engine::At(car.carParts.carMeshparts, index, "carMeshparts");
}

}  // namespace

void Level4::OnCreate() {
    // Built here because OnEnable registers this same object and OnDisable hands it back to end
    // the registration.
    carNextPartEventListener = engine::Listener<>(this, &Level4::EnableNextpart);
}

void Level4::OnEnable() {
    EventManager::StartListening(events::kLevelNextpart, carNextPartEventListener);
}

void Level4::OnDisable() {
    EventManager::StopListening(events::kLevelNextpart, carNextPartEventListener);
}

void Level4::Init() {
    gpManager = GamePlayManager::Instance();
    gpManager->uiItems.canvasMap->SetActive(false);
    gpManager->gpItems.mapCamera->Owner().SetActive(false);

    const CarStateScriptAble& state = *carState;
    CarPartsController& carController = *car;
    // Comes before the door materials below, so on a renderer that both touch, the door material
    // stays.
    carController.carParts.ChangeMaterials(state.carMaterials);
    engine::SceneObject& carObject = carController.Owner();
    carObject.SetPosition(carInitPoint->Position());
    carObject.SetRotation(carInitPoint->Rotation());

    gpManager->gpItems.camera->SetTarget(false, chainLifter, MouseOrbitScript::kLifterLookUp,
                                         MouseOrbitScript::kLifterLookBack);
    if (gpManager->levelIndex == 3) {
        carController.carParts.windScreen->Owner().SetActive(true);
        gpManager->ShowAndChangeText(7);
    } else {
        chainLifter->SetPosition(chainLifterPos->Position());
        gpManager->ShowAndChangeText(10);
        carController.carParts.frontleftTyre->Owner().SetActive(true);
    }

    CraneLifterScript* lifter = chainLifter->GetComponent<CraneLifterScript>();
    if (lifter == nullptr) throw engine::ContentError("chain lifter has no CraneLifterScript");
    // CraneLifterScript::OnUpdate returns at once while this is false, so neither the sticks nor
    // the indicator would respond.
    lifter->canControl = true;
    // The lifter is the station's only machine: its sticks drive it, as at every station that
    // hands control to the lifter, and the arm's sticks, which would move nothing here, go.
    gpManager->RightSideJoyStickEnableDisable(true);
    engine::PanelGroup& armControls = *gpManager->uiItems.roboticArmsControls;
    armControls.alpha = 0.0f;
    armControls.interactable = false;
    armControls.blocksInput = false;

    const auto& doors = state.doorMaterils;
    // Renderers 10 and 11 get the whole list, while 4 and 6 to 9 get just entry 0, so doorMaterils
    // needs at least one entry.
    Renderer(carController, 10).SetMaterials(doors);
    Renderer(carController, 4).SetMaterial(engine::At(doors, 0, "doorMaterils"));
    Renderer(carController, 11).SetMaterials(doors);

    Offer(0);

    for (int i = 6; i <= 9; ++i) {
        Renderer(carController, i).SetMaterial(engine::At(doors, 0, "doorMaterils"));
    }
    if (gpManager->levelIndex == 3) {
        for (const engine::Ref<Pickables>& part : carPartsPickAbles) {
            engine::MeshRenderer* renderer = part->Owner().GetComponent<engine::MeshRenderer>();
            if (renderer == nullptr) {
                throw engine::ContentError("pickable part \"" + part->Owner().Path() +
                                           "\" has no MeshRenderer");
            }
            renderer->SetMaterial(engine::At(state.carMaterials, 0, "carMaterials"));
        }
    }
}

void Level4::Offer(std::size_t index) {
    Pickables& part =
        *engine::At(carPartsPickAbles, static_cast<long long>(index), "carPartsPickAbles");
    part.Owner().Child(1).SetActive(true);
    engine::Collider* collider = part.Owner().GetComponent<engine::Collider>();
    if (collider == nullptr) {
        throw engine::ContentError("pickable part \"" + part.Owner().Path() + "\" has no Collider");
    }
    // The hook catches parts through its trigger, so a part cannot be caught until its collider is
    // on; this is what keeps the delivery order.
    collider->SetEnabled(true);
}

void Level4::EnableNextpart() {
    ++partsIndex;
    // With three parts, the first two events offer indexes 1 and 2; the third makes partsIndex 3
    // and ends the station before Offer could index past the list.
    if (static_cast<std::size_t>(partsIndex) >= carPartsPickAbles.size()) {
        GameManager::Required().ShowAppreciationDialog();
        return;
    }
    gpManager->PlayAudioClip(1);

    CarOriginalParts& parts = car->carParts;
    const int level = gpManager->levelIndex;
    struct Step {
        int level;
        int part;
        int objective;
        engine::Ref<CarParts> CarOriginalParts::*slot;
    };
    // Part 0 has no row because Init already shows its slot and objective. A level and part pair
    // without a row still has its pickable offered, but no slot is shown and the objective text
    // stays.
    static constexpr Step kSteps[] = {
        {3, 1, 8, &CarOriginalParts::frontBumber},    {3, 2, 9, &CarOriginalParts::backBumber},
        {4, 1, 11, &CarOriginalParts::backlefttyre},  {4, 2, 12, &CarOriginalParts::frontRightTyre},
        {4, 3, 13, &CarOriginalParts::backRightTyre},
    };
    for (const Step& s : kSteps) {
        if (s.level != level || s.part != partsIndex) continue;
        gpManager->ShowAndChangeText(s.objective);
        (parts.*s.slot)->Owner().SetActive(true);
    }
    Offer(static_cast<std::size_t>(partsIndex));
}

}  // namespace game
