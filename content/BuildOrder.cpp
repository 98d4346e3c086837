#include "content/BuildOrder.h"

#include "content/FrontEndScenes.h"
#include "content/GamePlayScene.h"
#include "content/MissionScene.h"
#include "content/SceneContracts.h"
#include "content/WeldingStationScene.h"

namespace content {

void RegisterBuildOrder(engine::Runtime& rt) {
    // The consent scene must be first and the splash second: each moves on to the scene at the
    // next build index.
    rt.RegisterScene(frontend_paths::kConsentScene, BuildConsentScene);
    rt.RegisterScene(frontend_paths::kSplashScene, BuildSplashScene);
    rt.RegisterScene(frontend_paths::kMenuScene, BuildMainMenuScene);
    rt.RegisterScene("GamePlay", BuildGamePlay);
    rt.RegisterScene(mission::kScene, BuildMissionScene);
    // The training yard: the welding station as free practice.
    rt.RegisterScene(frontend_paths::kTrainingScene, BuildWeldingStation);
    // The same station by its own name, for trying the welding arm and for benchmarks.
    rt.RegisterScene(welding::kScene, BuildWeldingStation);
    // A scene whose content cannot be built leaves the player in the menu; an empty reference
    // is reported with the field it is.
    NameFieldsInContentErrors();
    rt.SetFallbackScene(frontend_paths::kMenuScene);
}

}  // namespace content
