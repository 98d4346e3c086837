#include "content/BuildOrder.h"

#include "content/GamePlayScene.h"
#include "content/WeldingStationScene.h"

namespace content {

void RegisterBuildOrder(engine::Runtime& rt) {
    rt.RegisterScene("GamePlay", BuildGamePlay);
    // A station on its own, for trying the welding arm and for benchmarks.
    rt.RegisterScene(welding::kScene, BuildWeldingStation);
}

}  // namespace content
