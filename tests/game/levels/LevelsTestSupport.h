#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/CarStateScriptAble.h"
#include "game/assembly/GamePlayManager.h"
#include "game/core/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/persistence/DataManager.h"

namespace levels_test {

using engine::Vec3;

/// The pieces of the gameplay scene every station reaches through the gameplay manager.
struct Station {
    game::GamePlayManager* manager = nullptr;
    game::GameManager* dialogs = nullptr;
    engine::SceneObject* appreciation = nullptr;
    engine::SceneObject* canvasMap = nullptr;
    engine::SceneObject* mapCamera = nullptr;
    game::MouseOrbitScript* orbit = nullptr;
    engine::SoundSource* cues = nullptr;
    engine::PanelGroup* armControls = nullptr;
    std::shared_ptr<engine::AudioClip> successCue;

    /// Whether the cue source is playing the success cue now.
    bool SuccessCuePlaying() const {
        return cues->IsPlaying() && cues->clip.Shared() == successCue;
    }
};

/// The bus, the level dialogs (appreciation dialog hidden), and a gameplay manager playing
/// `levelIndex` with `level` at that index; the other six entries are plain levels. `level`
/// must sit on an inactive object. Call inside a build batch.
inline Station BuildStation(engine::Runtime& rt, int levelIndex, game::LevelManager& level) {
    Station s;
    rt.CreateObject("EventManager").AddComponent<game::EventManager>();
    rt.CreateObject("DataManager").AddComponent<game::DataManager>();

    engine::SceneObject& dialogs = rt.CreateObject("GameManager");
    s.appreciation = &rt.CreateObject("AppreciationDialog", &dialogs);
    s.appreciation->SetActive(false);
    s.dialogs = &dialogs.AddComponent<game::GameManager>();
    s.dialogs->appreciationDialog = s.appreciation;

    auto& manager = rt.CreateObject("GamePlayManager").AddComponent<game::GamePlayManager>();
    s.manager = &manager;
    manager.canTest = true;
    manager.levelIndex = levelIndex;
    auto objectives = std::make_shared<game::ObjectiveStringScriptable>();
    for (int i = 0; i < 16; ++i)
        objectives->levelObjectives.push_back("objective " + std::to_string(i));
    manager.objective = objectives;

    engine::SceneObject& canvas = rt.CreateObject("Canvas");
    manager.uiItems.objectText =
        &rt.CreateObject("Objective", &canvas).AddComponent<engine::TextLabel>();
    s.armControls = &rt.CreateObject("ArmControls", &canvas).AddComponent<engine::PanelGroup>();
    manager.uiItems.roboticArmsControls = s.armControls;
    manager.uiItems.rigthJoyStick =
        &rt.CreateObject("LifterControls", &canvas).AddComponent<engine::PanelGroup>();
    s.canvasMap = &rt.CreateObject("Map", &canvas);
    manager.uiItems.canvasMap = s.canvasMap;
    manager.uiItems.weldingButton = &rt.CreateObject("WeldButton", &canvas);

    s.mapCamera = &rt.CreateObject("MapCamera");
    manager.gpItems.mapCamera = &s.mapCamera->AddComponent<game::LookAtScript>();
    engine::SceneObject& camera = rt.CreateObject("OrbitCamera");
    camera.AddComponent<engine::Camera>();
    s.orbit = &camera.AddComponent<game::MouseOrbitScript>();
    s.orbit->eventTrigger =
        &rt.CreateObject("DragArea", &canvas).AddComponent<engine::DragSurface>();
    s.orbit->target = &rt.CreateObject("CameraRest");
    manager.gpItems.camera = s.orbit;

    s.cues = &rt.CreateObject("CueAudio").AddComponent<engine::SoundSource>();
    manager.gpItems.otherAudioSource = s.cues;
    s.successCue = engine::AudioClip::Silent("success", 0.5f);
    manager.gpItems.clip = {engine::AudioClip::Silent("pool", 0.5f), s.successCue};

    engine::SceneObject& levels = rt.CreateObject("Levels");
    for (int i = 0; i < 7; ++i) {
        if (i == levelIndex) {
            level.Owner().SetParent(&levels);
            manager.levelManager.emplace_back(&level);
            continue;
        }
        engine::SceneObject& o = rt.CreateObject("Level" + std::to_string(i), &levels);
        o.SetActive(false);
        manager.levelManager.emplace_back(&o.AddComponent<game::LevelManager>());
    }
    return s;
}

/// A renderer on a new child of `parent` with `slots` material slots, each its own shared
/// material named after the object and slot.
inline engine::MeshRenderer& Panel(engine::Runtime& rt, engine::SceneObject& parent,
                                   const std::string& name, int slots) {
    auto& renderer = rt.CreateObject(name, &parent).AddComponent<engine::MeshRenderer>();
    std::vector<engine::AssetRef<engine::Material>> materials;
    for (int i = 0; i < slots; ++i) {
        materials.emplace_back(std::make_shared<engine::Material>(name + "." + std::to_string(i)));
    }
    renderer.SetSharedMaterials(std::move(materials));
    return renderer;
}

/// A part slot named `partName` at `position` under the car: box trigger, label on a panel,
/// fitted model, marker; the slot object starts hidden.
inline game::CarParts& Slot(engine::Runtime& rt, engine::SceneObject& carObject,
                            const std::string& partName, const Vec3& position) {
    engine::SceneObject& o = rt.CreateObject(partName + "Slot", &carObject);
    o.SetPosition(position);
    o.AddComponent<engine::BoxCollider>().SetTrigger(true);
    auto& slot = o.AddComponent<game::CarParts>();
    slot.partName = partName;
    engine::SceneObject& panel = rt.CreateObject("LabelPanel", &o);
    slot.partNameText = &rt.CreateObject("Label", &panel).AddComponent<engine::TextLabel>();
    slot.originalPart = &rt.CreateObject("Fitted", &o);
    slot.originalPart->SetActive(false);
    slot.weldingPoints = &rt.CreateObject("WeldPoints", &o);
    slot.partIndicatorParticles = &rt.CreateObject("Marker", &o);
    o.SetActive(false);
    return slot;
}

/// The car of the later stations: a kinematic body with 13 body panels (10 and 11 with three
/// material slots, 3 with two and a child renderer) and every part slot, spread out so that
/// a part touches only its own slot.
inline game::CarPartsController& Car(engine::Runtime& rt) {
    engine::SceneObject& o = rt.CreateObject("Car");
    o.AddComponent<engine::RigidBody>().SetKinematic(true);
    auto& car = o.AddComponent<game::CarPartsController>();
    engine::SceneObject& body = rt.CreateObject("Body", &o);
    for (int i = 0; i < 13; ++i) {
        const int slots = (i == 10 || i == 11) ? 3 : i == 3 ? 2 : 1;
        engine::MeshRenderer& r = Panel(rt, body, "Panel" + std::to_string(i), slots);
        car.carParts.carMeshparts.emplace_back(&r);
        if (i == 3) Panel(rt, r.Owner(), "Panel3Trim", 1);
    }
    auto& p = car.carParts;
    p.leftDoor = &Slot(rt, o, "LeftDoor", {-20, 0, 0});
    p.rightDoor = &Slot(rt, o, "RightDoor", {-20, 0, 5});
    p.bonat = &Slot(rt, o, "Bonnet", {-20, 0, 10});
    p.windScreen = &Slot(rt, o, "WindScreen", {0, 0, 0});
    p.frontBumber = &Slot(rt, o, "FrontBumper", {5, 0, 0});
    p.backBumber = &Slot(rt, o, "BackBumper", {10, 0, 0});
    p.frontleftTyre = &Slot(rt, o, "FrontLeftTyre", {0, 0, 20});
    p.backlefttyre = &Slot(rt, o, "BackLeftTyre", {5, 0, 20});
    p.frontRightTyre = &Slot(rt, o, "FrontRightTyre", {10, 0, 20});
    p.backRightTyre = &Slot(rt, o, "BackRightTyre", {15, 0, 20});
    p.chasisWeldingParts = &rt.CreateObject("WeldPoints", &o);
    p.interior = &rt.CreateObject("Interior", &o);
    p.mislinious = &rt.CreateObject("Fittings", &o);
    return car;
}

/// A car state with one body material and three door materials.
inline std::shared_ptr<game::CarStateScriptAble> CarState() {
    auto state = std::make_shared<game::CarStateScriptAble>();
    state->carMaterials = {std::make_shared<engine::Material>("body")};
    for (int i = 0; i < 3; ++i) {
        state->doorMaterils.emplace_back(
            std::make_shared<engine::Material>("door" + std::to_string(i)));
    }
    return state;
}

}  // namespace levels_test
