#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/core/SceneSingleton.h"

namespace game {

class CraneControls;
class CustomMinimap;
class MouseOrbitScript;

/// One mission step, edited inline on the mission: the part to fit, where it waits, where it
/// goes and which arm does it.
struct AttacherManager {
    /// Whether the step's points are shown.
    bool isActive = false;
    /// Where the step's part waits to be picked up.
    engine::Ref<engine::SceneObject> pickPoint;
    /// The attach point on the chassis; carries an AttacherPoint.
    engine::Ref<engine::SceneObject> dropPoint;
    /// The marker the map camera jumps to for this step.
    engine::Ref<engine::SceneObject> campos;
    /// The part's name, shown in the objective line.
    std::string partName;
    /// True: the right arm works this step; false: the left arm.
    bool right = false;

    /// Shows both points and sets isActive, unless it is set already.
    void Enable();
    /// Hides both points and clears isActive, unless it is clear already.
    void Disable();
};

/// The mission's steps in playing order, edited inline on the mission.
struct SimpleLevel {
    std::vector<AttacherManager> stuffsToDo;
};

/// Sequences the mission steps of the mission scene: each step names its part, hands control
/// to the arm on its side, points the cameras at the work and shows its points; an attach
/// point that receives the right part ends the step, and 2 s of game time later the next one
/// begins, or after the last one the appreciation panel.
class MissionBehavior : public SceneSingleton<MissionBehavior> {
public:
    /// The mission steps (editor).
    SimpleLevel simpleLevel;
    /// The right robot arm (editor).
    engine::Ref<CraneControls> craneRight;
    /// The left robot arm (editor).
    engine::Ref<CraneControls> craneLeft;
    /// Index of the step running; the editor value is the first step played.
    int currentIndex = 0;
    /// The orbit camera (editor).
    engine::Ref<MouseOrbitScript> mouseOrbit;
    /// The map camera (editor).
    engine::Ref<CustomMinimap> lookAt;
    /// A label hidden at the start of every step and at the end (editor).
    engine::Ref<engine::TextLabel> txt;
    /// The objective line (editor).
    engine::Ref<engine::TextLabel> objective;

    /// Starts the current step; runs on start and 2 s after each step but the last.
    void MissionStart();
    /// Closes the current step and schedules the next one, or the end; called by the attach
    /// point that received the step's part.
    void MissionEnd();

protected:
    void OnStart() override;

private:
    /// Ends the mission: the appreciation panel; 2 s after the last step.
    void EndIt();
};

}  // namespace game
