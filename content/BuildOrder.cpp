#include "content/BuildOrder.h"

#include "content/GamePlayScene.h"
#include "content/MissionScene.h"
#include "content/WeldingStationScene.h"

namespace content {

void RegisterBuildOrder(engine::Runtime& rt) {
    rt.RegisterScene("GamePlay", BuildGamePlay);
    // A station on its own, for trying the welding arm and for benchmarks.
    rt.RegisterScene(welding::kScene, BuildWeldingStation);
    rt.RegisterScene(mission::kScene, BuildMissionScene);
}

}  // namespace content
