#pragma once

#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Controls.h"
#include "game/assembly/LevelManager.h"
#include "game/assembly/ObjectiveStringScriptable.h"

namespace game {

class CraneControls;
class CraneLifterScript;
class MouseOrbitScript;
class LookAtScript;

/// The directory of the gameplay scene: starts the selected level, turns the two action
/// buttons into events every frame, reveals objectives, plays cues and toggles the joystick
/// panels. Its start step runs before every other component's.
class GamePlayManager : public engine::Component {
public:
    /// UI elements of the gameplay screen.
    struct UIItems {
        engine::Ref<engine::SceneObject> weldingButton;
        engine::Ref<engine::TextLabel> objectText;
        engine::Ref<engine::PanelGroup> roboticArmsControls;
        engine::Ref<engine::PanelGroup> rigthJoyStick;
        engine::Ref<engine::SceneObject> canvasMap;
    };
    /// State of the robot-arm controls toggle.
    struct GamePlayVariables {
        bool robotArmControls = false;
    };
    /// Machines, car, cameras and cue audio.
    struct GameplayItems {
        engine::Ref<CraneControls> roboticArm;
        engine::Ref<CraneLifterScript> chainLifter;
        engine::Ref<engine::SceneObject> carChasis;
        engine::Ref<engine::SceneObject> carFinshed;
        engine::Ref<MouseOrbitScript> camera;
        engine::Ref<LookAtScript> mapCamera;
        engine::Ref<engine::SoundSource> otherAudioSource;
        std::vector<engine::AssetRef<engine::AudioClip>> clip;
    };
    /// One name per level; nothing reads it.
    struct LevelInfo {
        std::string levelName;
    };

    /// The manager of the loaded scene, stored when it is created.
    static inline engine::Ref<GamePlayManager> instance;
    static GamePlayManager* Instance() { return instance.Get(); }

    engine::AssetRef<ObjectiveStringScriptable> objective;
    GameplayItems gpItems;
    UIItems uiItems;
    GamePlayVariables gpVariables;
    std::vector<LevelInfo> levels;
    /// The level components, by level index.
    std::vector<engine::Ref<LevelManager>> levelManager;
    /// True: play the level set in `levelIndex`, ignoring the main menu.
    bool canTest = false;
    /// The level being played; fixed after the start step.
    int levelIndex = 0;

    /// Plays cue `index` unless a cue is playing (the request is dropped); a missing or empty
    /// slot is a content error.
    void PlayAudioClip(int index);
    /// Stops the reveal still running, clears the objective line and reveals objective `index`
    /// one character per step; a missing objective is a content error and leaves it empty.
    void ShowAndChangeText(int index);
    /// Flips the robot-arm joystick panel between shown and hidden; the value is not read.
    void EnableDisbaleRoboticArmControls(int value);
    /// Shows (true) or hides (false) the right-hand joystick panel.
    void RightSideJoyStickEnableDisable(bool value);

    int ExecutionOrder() const override { return -1000; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    // Reads the objective from the list it holds at each step rather than from a copy of it,
    // which would go to the heap on the frame the objective changes.
    engine::Routine RevealText(engine::AssetRef<ObjectiveStringScriptable> source,
                               std::size_t index, engine::Ref<engine::TextLabel> label);

    engine::RoutineHandle reveal_;
};

}  // namespace game
