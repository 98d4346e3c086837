#include "content/BuildOrder.h"

#include "content/GamePlayScene.h"

namespace content {

void RegisterBuildOrder(engine::Runtime& rt) { rt.RegisterScene("GamePlay", BuildGamePlay); }

}  // namespace content
