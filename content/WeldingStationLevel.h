#pragma once

#include "engine/core/Ref.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/LevelManager.h"
#include "game/core/EventManager.h"

namespace content {

/// The welding station's level while the car-parts controller has no behaviour of its own yet:
/// its start step sets the station up (torch on the arm, cameras on the arm, the car in its
/// state record, the first weld point shown, objective 0), and each "NextWelding" logs one
/// information line and shows the next weld point. Sits at level index 0 of its scene.
class WeldingStationLevel : public game::LevelManager {
public:
    /// Sets the station up; runs from the start step.
    void Init() override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override { Init(); }

private:
    void WeldPointFinished();

    engine::Ref<game::CarPartsController> car_;
    game::EventManager::EventListener weldingEventListener_;
    int finished_ = 0;
};

}  // namespace content
