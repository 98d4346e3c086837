#include "game/machines/RobotTriggerScript.h"

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/Pickables.h"
#include "game/assembly/WeldingParts.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CustomPickableObjects.h"
#include "game/machines/LookAtScript.h"

namespace game {
namespace {

template <class T>
T& Require(const engine::SceneObject& object, const char* what) {
    T* c = object.GetComponent<T>();
    if (c == nullptr) throw engine::ContentError(std::string(what) + " on " + object.Path());
    return *c;
}

}  // namespace

void RobotTriggerScript::OnCreate() {
    carPartsWeldingEventListener = {this, &RobotTriggerScript::DoWelding};
    stopWeldingListener = {this, &RobotTriggerScript::StopWelding};
    weldingAudioSource = Owner().GetComponent<engine::SoundSource>();
}

void RobotTriggerScript::OnStart() {
    gpmanager = GamePlayManager::Instance();
    arm_ = Owner().GetComponentInParent<CraneControls>();
    // The tool head touches the work by its own trigger on a kinematic body, and grips with
    // its joint: without them it passes through welds and parts without a word.
    engine::ExpectComponent<engine::Collider>(*this, "start", Owner(), "to touch the work with");
    if (Owner().GetComponentInParent<engine::RigidBody>() == nullptr) {
        engine::ReportContentError(
            this, "start",
            engine::ContentError("\"" + Owner().Path() +
                                 "\" has no RigidBody on or above it to carry its trigger"));
    }
    engine::ExpectSet(*this, "start", joint);
}

void RobotTriggerScript::OnEnable() {
    EventManager::StartListening(events::kCarWelding, carPartsWeldingEventListener);
    EventManager::StartListening(events::kStopWelding, stopWeldingListener);
}

void RobotTriggerScript::OnDisable() {
    EventManager::StopListening(events::kCarWelding, carPartsWeldingEventListener);
    EventManager::StopListening(events::kStopWelding, stopWeldingListener);
}

void RobotTriggerScript::SetNozles(int index) {
    engine::At(nozles, index, "nozles")->SetActive(true);
    if (index == 0) useWelding = true;
    if (index == 1) usePaint = true;
    if (index == 2) useGrabbing = true;
}

void RobotTriggerScript::DoWelding() {
    if (useWelding) isWelding = true;
}

void RobotTriggerScript::StopWelding() {
    isWelding = false;
    weldingparticles->Owner().SetActive(false);
}

void RobotTriggerScript::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& touched = other.Owner();

    // The gripper of an arm that has handed its control on stays shut: a part carried past it
    // on another machine would be held between the two for good, as nobody steers this arm.
    const CraneControls* arm = arm_.Get();
    const bool idle = arm != nullptr && !arm->canControl;
    if (touched.CompareTag("Pickable") && !idle) {
        engine::RigidBody& body =
            Require<engine::RigidBody>(touched, "a grabbed part has no RigidBody");
        joint->SetConnectedBody(&body);
        // Hanging free on the joint, the part swings under gravity.
        body.SetKinematic(false);
        Pickables& pickable = Require<Pickables>(touched, "a \"Pickable\" object has no Pickables");
        pickable.joint = joint;
        touched.Child(0).SetActive(false);
        joint->SetConnectedAnchor(pickable.pivotTransform->LocalPosition());
    }

    if (auto* mission = touched.GetComponent<CustomPickableObjects>()) {
        engine::SceneObject& mount = *engine::At(attachPositions, mission->id, "attachPositions");
        touched.SetParent(&Owner());
        touched.SetPosition(mount.Position());
        touched.SetRotation(mount.Rotation());
        touched.Child(0).SetActive(false);
    }

    if (touched.CompareTag("WeldingCollider")) {
        canWeld = true;
        WeldingParts& point = Require<WeldingParts>(touched, "a weld point has no WeldingParts");
        point.partIndicatorParticles->SetActive(false);
        engine::Slider& timer = *point.weldingTimeSlider;
        engine::SceneObject* panel = timer.Owner().Parent();
        if (panel == nullptr) throw engine::ContentError("weld timer has no panel above it");
        panel->SetActive(true);
        timer.Owner().SetActive(true);
        gpmanager->gpItems.mapCamera->ChangeTarget(&touched, point.lookPoint->Position());
        gpmanager->uiItems.weldingButton->SetActive(true);
    }
}

void RobotTriggerScript::OnTriggerStay(engine::Collider& other) {
    engine::SceneObject& touched = other.Owner();
    if (!touched.CompareTag("WeldingCollider") || !isWelding) return;
    engine::SoundSource& sound = *weldingAudioSource;
    if (!sound.IsPlaying()) sound.Play();
    engine::SceneObject& sparks = weldingparticles->Owner();
    sparks.SetPosition(touched.Position());
    sparks.SetActive(true);
    Require<WeldingParts>(touched, "a weld point has no WeldingParts").DoingWelding();
}

void RobotTriggerScript::OnTriggerExit(engine::Collider& other) {
    engine::SceneObject& left = other.Owner();
    if (!left.CompareTag("WeldingCollider")) return;
    gpmanager->uiItems.weldingButton->SetActive(false);
    // A weld point left unfinished shows its marker again: touching it hid the marker, and
    // with the torch gone nothing else on screen says where the weld waits. A finished point
    // has gone inactive with its marker.
    if (!left.ActiveInHierarchy()) return;
    if (auto* point = left.GetComponent<WeldingParts>()) {
        if (engine::SceneObject* marker = point->partIndicatorParticles.Get()) marker->SetActive(true);
    }
}

}  // namespace game
