#pragma once

#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/core/EventManager.h"

namespace game {

class CraneControls;
class GamePlayManager;

/// The tool at the end of a robot arm, in the arm's hierarchy below its CraneControls. Its
/// trigger volume grabs "Pickable" parts on its joint, mounts mission parts at its attach
/// positions and offers "WeldingCollider" weld points for welding; while "CarWelding" keeps
/// arriving and the welding torch is selected, a touched weld point's timer runs down, with
/// sparks and sound. Listens to the event bus only while enabled.
class RobotTriggerScript : public engine::Component {
public:
    /// The gripper's joint; a grabbed part becomes its connected body.
    engine::Ref<engine::PhysicsJoint> joint;
    /// Nothing reads it.
    engine::Ref<engine::SceneObject> rayCastPoint;
    /// Sparks, moved to the weld point and shown while welding.
    engine::Ref<engine::ParticleEmitter> weldingparticles;
    /// Listener of "CarWelding", built on create; calls DoWelding.
    EventManager::EventListener carPartsWeldingEventListener;
    /// Listener of "StopWelding", built on create; calls StopWelding.
    EventManager::EventListener stopWeldingListener;
    /// The gameplay manager, taken on start.
    engine::Ref<GamePlayManager> gpmanager;
    /// Set on entering a weld point; nothing reads it.
    bool canWeld = false;
    /// Never set; nothing reads it.
    engine::RaycastHit hit;
    /// The welding sound, looked up on create on the tool head's own object.
    engine::Ref<engine::SoundSource> weldingAudioSource;
    /// The weld button is held and the welding torch is selected.
    bool isWelding = false;
    /// Tool models: 0 welding torch, 1 paint nozzle, 2 gripper.
    std::vector<engine::Ref<engine::SceneObject>> nozles;
    /// Set by SetNozles(1); nothing reads it.
    bool usePaint = false;
    /// Set by SetNozles(0); gates welding.
    bool useWelding = false;
    /// Set by SetNozles(2); nothing reads it (grabbing works with any tool).
    bool useGrabbing = false;
    /// Mount points for mission parts, indexed by the part's `id`.
    std::vector<engine::Ref<engine::SceneObject>> attachPositions;

    /// Shows tool model `index` and sets its flag (0 welding, 1 paint, 2 grabbing); the other
    /// models stay as they are and no flag is ever cleared. Called by the levels.
    void SetNozles(int index);
    /// Listener of "CarWelding": starts welding when the welding torch is selected.
    void DoWelding();

    /// Grab, mount and weld-point offer, each checked on its own, in this order. The tool head
    /// of an arm that has no control (CraneControls::canControl) grabs nothing.
    void OnTriggerEnter(engine::Collider& other) override;
    /// Welds a touched weld point while welding, once per physics step.
    void OnTriggerStay(engine::Collider& other) override;
    /// Leaving a weld point hides the weld button and, while the point waits, shows its marker
    /// again; the sparks, the timer and `isWelding` stay.
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    /// Listener of "StopWelding": stops welding and hides the sparks.
    void StopWelding();

    /// The arm the tool head belongs to (the CraneControls above it), taken on start; none for
    /// a tool head on its own.
    engine::Ref<CraneControls> arm_;
};

}  // namespace game
