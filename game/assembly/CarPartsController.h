#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "game/assembly/CarOriginalParts.h"
#include "game/assembly/Pickables.h"
#include "game/assembly/WeldingParts.h"
#include "game/core/EventManager.h"

namespace game {

class GamePlayManager;

/// Sits on the car's object (with its rigid body) and runs the car's own part of the work on
/// the welding and fitting stations: puts the car into the level's state on start, walks the
/// weld points one by one, hands the welded chassis to the chain lifter, runs the dip in the
/// primer pool, ends the welding level in the car holder, and walks the pickable parts of the
/// fitting level. Listens to the event bus only while enabled.
class CarPartsController : public engine::Component {
public:
    /// The pickable parts of the fitting sequence, in order; entry 0 is ready at level start.
    std::vector<engine::Ref<Pickables>> carPartsPickAbles;
    /// The chassis weld points, in welding order.
    std::vector<engine::Ref<WeldingParts>> carChasisWeldingparts;
    /// Nothing reads it.
    engine::Ref<engine::SceneObject> carPartmoveToPoint;
    /// The event under which the part sequence moves on; the part slots below raise it at
    /// the fitting level.
    std::string partsEventName;
    /// Position of the current pickable part; only grows.
    int partsIndex = 0;
    /// Position of the current weld point; only grows.
    int weldingPartIndex = 0;
    /// Built on create; calls EnableNextPart.
    EventManager::EventListener carPartsContrllerEventListener;
    /// Built on create; calls EnableNextWeldingPart.
    EventManager::EventListener weldingEventListener;
    /// The parts of this car.
    CarOriginalParts carParts;
    /// The gameplay manager, taken on start.
    engine::Ref<GamePlayManager> gpManager;
    /// The dip is complete: the chassis has its base colour.
    bool isBaseColorApplied = false;
    /// The chassis has been set down in the car holder.
    bool isGameOver = false;

    /// The dip: runs the pool's slider down while the car touches the primer pool.
    void OnTriggerStay(engine::Collider& other) override;
    /// The car holder: sets the chassis down and ends the welding level, once.
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFixedUpdate() override;

private:
    void EnableNextWeldingPart();
    void EnableNextPart();
    engine::Routine NextPartRoutine();
    void FinishDip(engine::SceneObject& trigger, engine::SceneObject& pool);

    // Every collider of the car's body reports its own contact with the pool; the dip runs
    // once per physics step however many of them touch it.
    bool dippedThisStep_ = false;
};

}  // namespace game
