#include "content/GamePlayScene.h"

#include "content/AdCatalogue.h"
#include "content/Assets.h"
#include "content/LevelDialogs.h"
#include "content/PlaceholderLevel.h"
#include "engine/audio/Sound.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/core/EventManager.h"
#include "game/persistence/DataManager.h"

namespace content {
namespace {

struct Station {
    const char* object;
    const char* station;
    int firstObjective;
};

// Level index order; each station's first objective.
constexpr Station kStations[] = {
    {"Welding", "welding and primer dip", 0},
    {"Fitting", "doors and bonnet", 3},
    {"Paint", "paint shop", 6},
    {"Windscreen", "windscreen and bumpers", 7},
    {"Tyres", "tyres", 10},
    {"TestBench", "engine test bench", 14},
    {"TestDrive", "test drive", 15},
};

}  // namespace

void BuildGamePlay(engine::Runtime& rt) {
    // The save file's keeper lives in the first scene of the build order and stays for the
    // rest of the run; a new player starts with the first level open.
    rt.CreateObject("DataManager").AddComponent<game::DataManager>().playerData.unlockedLevels = 1;
    AddAdsManager(rt);
    rt.CreateObject("EventManager").AddComponent<game::EventManager>();

    engine::SceneObject& audio = rt.CreateObject("CueAudio");
    auto& cueSource = audio.AddComponent<engine::SoundSource>();

    const GameplayScreen screen = BuildGameplayScreen(rt, true);

    // Levels, all inactive until the manager starts the selected one.
    engine::SceneObject& levels = rt.CreateObject("Levels");
    std::vector<engine::Ref<game::LevelManager>> levelRefs;
    for (const Station& s : kStations) {
        engine::SceneObject& o = rt.CreateObject(s.object, &levels);
        auto& level = o.AddComponent<PlaceholderLevel>();
        level.station = s.station;
        level.firstObjective = s.firstObjective;
        o.SetActive(false);
        levelRefs.emplace_back(&level);
    }

    engine::SceneObject& managerObject = rt.CreateObject("GamePlayManager");
    auto& manager = managerObject.AddComponent<game::GamePlayManager>();
    manager.objective = GameplayObjectives();
    manager.gpItems.otherAudioSource = &cueSource;
    manager.gpItems.clip = {PoolCue(), SuccessCue()};
    ConnectScreen(screen, manager);
    manager.levelManager = std::move(levelRefs);
    for (const Station& s : kStations) manager.levels.push_back({s.station});
    BuildLevelDialogs(rt);
}

}  // namespace content
