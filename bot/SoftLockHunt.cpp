/*
 * Plays one seeded trial of a station: it loads the scene, lets an Autoplay lead for some seeds,
 * lets RandomTouch loose, then gives a new Autoplay a budget of frames to reach the end.
 * StationFinished is asked after each frame of the touch and of the last bot, and a finished
 * station skips what is left. The lengths of the lead and the touch come from the seed through
 * Mix. The level travels in the static MainMenu::selectedLevelIndex, so it has to be set before
 * the scene loads. DescribeStation turns the scene's state into the report text at the handover
 * and at the end.
 */
#include "bot/SoftLockHunt.h"

#include <array>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "bot/Autoplay.h"
#include "bot/RandomTouch.h"
#include "bot/TouchHands.h"
#include "content/LevelDialogs.h"
#include "content/MissionScene.h"
#include "content/WeldingStationScene.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/WeldingParts.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MissionBehavior.h"
#include "game/levels/Level3.h"
#include "game/levels/Level4.h"
#include "game/levels/Level6.h"
#include "game/levels/Level7.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "packages/vehicle/CarController.h"

namespace bot {
namespace {

// A fixed step, so frame counts are also game time: 1800 frames are 30 seconds.
constexpr float kFrame = 1.0f / 60.0f;

// Each row gives name, scene, level, then the most frames for the lead, the touch and the final
// bot. Level0 may get 1400 frames of lead, 1800 of touch and 5000 for the bot, about 83 seconds.
// The mission's level of -1 also turns off the level check in StationFinished.
constexpr std::array<HuntStation, 9> kStations = {{
    {"Level0", "GamePlay", 0, 1400, 1800, 5000},
    {"Level1", "GamePlay", 1, 1050, 1800, 4000},
    {"Level2", "GamePlay", 2, 1700, 1800, 6000},
    {"Level3", "GamePlay", 3, 1200, 1800, 5000},
    {"Level4", "GamePlay", 4, 1550, 1800, 6000},
    {"Level5", "GamePlay", 5, 370, 1800, 3000},
    {"Level6", "GamePlay", 6, 470, 1800, 3000},
    {"WeldingStation", content::welding::kScene, 0, 520, 1800, 3000},
    {"Mission", content::mission::kScene, -1, 2200, 1800, 8000},
}};

// Compares the text, not the pointers, since scene is a plain C string.
bool IsMission(const HuntStation& s) {
    return std::string_view(s.scene) == content::mission::kScene;
}

// A path that does not exist counts as not shown, so dialogs of one scene can be asked for while
// another is loaded.
bool Shown(engine::Runtime& rt, const char* path) {
    const engine::SceneObject* o = rt.FindPath(path);
    return o != nullptr && o->ActiveInHierarchy();
}

// The buttons that leave a station for the menu or give it up: a player who presses them
// has chosen to stop, which is not a lock.
std::vector<std::string> LeavingButtons(const HuntStation& s) {
    namespace d = content::dialogs;
    namespace m = content::mission;
    // The mission has dialogs of its own, under other paths than those of the gameplay scene.
    if (IsMission(s)) {
        return {m::kPauseHomeButton, m::kGiveUpButton, m::kFailHomeButton, m::kCompleteHomeButton,
                m::kNextButton};
    }
    std::vector<std::string> leaving = {d::kPauseHome, d::kPauseGiveUp, d::kGameOverHome,
                                        d::kLevelCompleteHome, d::kLevelCompleteNext};
    // The welding station's dialogs are the gameplay scene's: restart loads that scene.
    if (std::string_view(s.scene) == content::welding::kScene) {
        leaving.insert(leaving.end(), {d::kPauseRestart, d::kGameOverRestart,
                                       d::kLevelCompleteRestart});
    }
    return leaving;
}

// Scrambles a seed so that neighbours such as 1 and 2 give unrelated lengths, where a plain
// remainder of the seed would give nearly equal ones.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

// Reports the first such weld point only. It reads the scene as it stands, so the moment of the
// call matters.
std::string HiddenGoal(engine::Runtime& rt) {
    // While the torch touches a weld point the weld button shows; away from it, only the
    // point's marker can say where it is.
    const auto* manager = game::GamePlayManager::Instance();
    const engine::SceneObject* button = manager != nullptr ? manager->uiItems.weldingButton.Get() : nullptr;
    if (button != nullptr && button->ActiveInHierarchy()) return {};
    for (auto* point : rt.FindComponents<game::WeldingParts>()) {
        const engine::SceneObject* marker = point->partIndicatorParticles.Get();
        // Only a marker that exists and is inactive counts; a point without a marker object is
        // passed over.
        if (marker != nullptr && !marker->ActiveInHierarchy()) {
            return "weld point " + point->Owner().Name() +
                   " waits with no marker and no weld button showing";
        }
    }
    return {};
}

std::span<const HuntStation> HuntStations() {
    return kStations;
}

// The name must match exactly, case included. The result points into the constant table, so it
// stays valid and is not to be freed.
const HuntStation* FindHuntStation(std::string_view name) {
    for (const HuntStation& s : kStations) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

// Looks at what is on screen now and remembers nothing, so the answer turns false again once the
// dialog closes or the scene changes.
bool StationFinished(engine::Runtime& rt, const HuntStation& station) {
    if (rt.ActiveSceneName() != station.scene) return false;
    // The gameplay scene plays the level it was loaded for, not one a NEXT went on to.
    if (const auto* manager = game::GamePlayManager::Instance();
        manager != nullptr && station.level >= 0 && manager->levelIndex != station.level) {
        return false;
    }
    return Shown(rt, IsMission(station) ? content::mission::kAppreciatePanel
                                        : content::dialogs::kAppreciation);
}

// Adds each part only if its object is found, which lets one function serve all the stations:
// where there is no Level3, the line has no paint arm. Keep such a guard on whatever is added
// here.
std::string DescribeStation(engine::Runtime& rt) {
    std::ostringstream out;
    out << "scene " << rt.ActiveSceneName() << ", time scale " << rt.TimeScale();
    if (auto* manager = game::GamePlayManager::Instance()) {
        out << ", level " << manager->levelIndex;
        if (auto* text = manager->uiItems.objectText.Get()) out << ", objective \"" << text->text << "\"";
    }
    if (auto* manager = game::GamePlayManager::Instance()) {
        const game::CraneControls* arm = manager->gpItems.roboticArm.Get();
        // An arm that cannot be controlled now is left out, as its joints say nothing about what
        // the player can do.
        if (arm != nullptr && arm->canControl && arm->IsActiveAndEnabled()) {
            out << ", arm joints";
            for (const auto* j : {&arm->armBase, &arm->firstArm, &arm->secondArm, &arm->thirdArm}) {
                if (const auto* node = j->armTransform.Get()) out << " " << node->LocalEulerAngles().z;
            }
            out << " (base " << arm->armBase.armTransform->LocalEulerAngles().y << ")";
        }
        if (const auto* button = manager->uiItems.weldingButton.Get()) {
            if (button->ActiveInHierarchy()) out << ", WELD shown";
        }
    }
    for (auto* point : rt.FindComponents<game::WeldingParts>()) {
        out << ", " << point->Owner().Name() << " waits at " << point->weldingTimeSlider->Value()
            << " s";
        for (auto* head : rt.FindComponents<game::RobotTriggerScript>()) {
            out << ", a tool head " << glm::distance(head->Owner().Position(), point->Owner().Position())
                << " from it";
        }
    }
    for (auto* car : rt.FindComponents<game::CarPartsController>()) {
        out << ", welds done " << car->weldingPartIndex << ", dipped " << car->isBaseColorApplied
            << ", set down " << car->isGameOver << ", parts " << car->partsIndex;
    }
    for (auto* lifter : rt.FindComponents<game::CraneLifterScript>()) {
        // Reports only the lifters under control now.
        if (!lifter->canControl) continue;
        const engine::Vec3 p = lifter->Owner().Position();
        out << ", lifter at (" << p.x << ", " << p.y << ", " << p.z << ") heading "
            << lifter->Owner().EulerAngles().y;
        if (const auto* joint = lifter->joint.Get()) {
            if (const auto* held = joint->ConnectedBody().Get()) out << " holding " << held->Owner().Name();
        }
    }
    if (auto* l = rt.FindComponent<game::Level3>()) {
        out << ", paint arm " << l->armCount << " at " << l->paintTime << " s";
    }
    if (auto* l = rt.FindComponent<game::Level4>()) out << ", parts level at " << l->partsIndex;
    if (auto* l = rt.FindComponent<game::Level6>()) out << ", slider changes " << l->count;
    if (auto* l = rt.FindComponent<game::Level7>()) {
        if (auto* car = l->carController.Get()) {
            const engine::Vec3 p = car->Owner().Position();
            out << ", car at (" << p.x << ", " << p.y << ", " << p.z << ")";
        }
    }
    if (auto* m = rt.FindComponent<game::MissionBehavior>()) {
        out << ", mission step " << m->currentIndex;
        const auto i = static_cast<std::size_t>(m->currentIndex);
        // Past the last step there is no arm or pick point to describe, so only the index is
        // printed. A negative index becomes a huge number in the cast and is turned away here too.
        if (i < m->simpleLevel.stuffsToDo.size()) {
            const game::AttacherManager& step = m->simpleLevel.stuffsToDo[i];
            const auto* arm = (step.right ? m->craneRight : m->craneLeft).Get();
            out << " (" << (step.right ? "right" : "left") << " arm";
            if (arm != nullptr) {
                out << ", joints";
                // Prints all three angles of each joint, where the gameplay arm above gives one.
                for (const auto* j : {&arm->armBase, &arm->firstArm, &arm->secondArm, &arm->thirdArm}) {
                    if (const auto* node = j->armTransform.Get()) {
                        const engine::Vec3 e = node->LocalEulerAngles();
                        out << " (" << e.x << " " << e.y << " " << e.z << ")";
                    }
                }
            }
            if (auto* pick = step.pickPoint.Get()) {
                const engine::Vec3 p = pick->Position();
                out << ", pick at (" << p.x << ", " << p.y << ", " << p.z << ")";
            }
            out << ")";
        }
    }
    // Holds the dialogs of the gameplay scene and of the mission together; those not in the loaded
    // scene are simply not shown.
    for (const char* d : {content::dialogs::kPause, content::dialogs::kGameOver,
                          content::dialogs::kRevive, content::dialogs::kAppreciation,
                          content::dialogs::kRateUs, content::dialogs::kLevelComplete,
                          content::mission::kPausePanel, content::mission::kVideoPanel,
                          content::mission::kFailPanel, content::mission::kCompletePanel}) {
        if (Shown(rt, d)) out << ", open: " << d;
    }
    return out.str();
}

// The three phases share the one runtime, and each starts from the state the last one left. If the
// scene does not load, the result comes back unfinished with the reason in its state.
HuntResult HuntSeed(engine::Runtime& rt, const HuntStation& station, std::uint64_t seed,
                    std::ostream* trace, HuntBot bot) {
    HuntResult result;
    game::MainMenu::selectedLevelIndex = station.level;
    if (!rt.LoadSceneNow(station.scene)) {
        result.state = std::string("the scene ") + station.scene + " did not load";
        return result;
    }

    // The constant sets this draw apart from the Mix(seed) that gives the touch length. Without it
    // both would come from one number, and the two lengths would be tied together.
    const std::uint64_t draw = Mix(seed ^ 0x5EEDull);
    if (draw % 3 != 0) {
        // The remainder by 3 is spent on the choice to lead, so the length uses the quotient. A
        // draw of 3004 leaves 1, so the bot leads; 3004 / 3 is 1001, and for Level5 1001 % 371
        // gives 259 frames of at most 370.
        result.leadFrames =
            static_cast<int>((draw / 3) % static_cast<std::uint64_t>(station.leadFrames + 1));
        Autoplay lead;
        for (int f = 0; f < result.leadFrames && !StationFinished(rt, station); ++f) {
            lead.BeforeFrame(rt);
            rt.Frame(kFrame);
        }
        // Whatever the bot still holds would otherwise stay pressed into the touch phase.
        lead.LetGo(rt);
        if (trace != nullptr) {
            *trace << "the bot lets go after " << result.leadFrames << " frames: "
                   << DescribeStation(rt) << "\n";
        }
    }

    // A lead that ran to the end leaves nothing to hunt in.
    result.finished = StationFinished(rt, station);
    RandomTouch touch(seed);
    touch.Avoid(LeavingButtons(station));
    touch.Trace(trace);
    if (!result.finished) {
        // Adding 1 includes the upper limit: with 1800 the length is 0 to 1800. At 0 the station
        // goes to the bot untouched.
        result.touchFrames =
            static_cast<int>(Mix(seed) % static_cast<std::uint64_t>(station.randomFrames + 1));
    }
    for (int f = 0; f < result.touchFrames && !result.finished; ++f) {
        touch.BeforeFrame(rt);
        rt.Frame(kFrame);
        if (StationFinished(rt, station)) {
            result.finished = result.finishedByTouch = true;
            // Frame f has already run, so an end reached in the first one, f = 0, counts as 1
            // frame.
            result.touchFrames = f + 1;
            break;
        }
    }
    // Fingers come up before the state is described and the bot starts, so the bot does not play
    // against a touch that is still down.
    touch.LiftAll(rt);
    result.handover = DescribeStation(rt);
    // Has to be read here, before the bot's first frame changes the scene. A finished station has
    // no goal left to look for.
    if (!result.finished) result.hiddenGoal = HiddenGoal(rt);
    if (trace != nullptr) {
        *trace << "touch ends after " << result.touchFrames << " frames: " << result.handover
               << "\n";
    }
    result.presses = touch.Presses();

    // The touch bot plays through these two. Declared before it, they are destroyed after it.
    engine::ScreenPointer pointer;
    PointerScreen screen(pointer);
    std::unique_ptr<Autoplay> made =
        bot == HuntBot::Touch ? std::make_unique<Autoplay>(screen) : std::make_unique<Autoplay>();
    Autoplay& player = *made;
    // Counts from 1, so f is the number of frames played and the last allowed one is botFrames
    // itself. A station already finished skips the loop and keeps botFrames at 0; a player that
    // gives up ends it early.
    for (int f = 1; !result.finished && !player.Failed() && f <= station.botFrames; ++f) {
        player.BeforeFrame(rt);
        rt.Frame(kFrame);
        result.botFrames = f;
        result.finished = StationFinished(rt, station);
        // The first frame, then every 300, which is 5 seconds of play.
        if (trace != nullptr && (f % 300 == 0 || f == 1)) {
            *trace << "bot frame " << f << ": " << DescribeStation(rt) << "\n";
        }
    }
    result.botFailure = player.Failure();
    result.state = DescribeStation(rt);
    return result;
}

}  // namespace bot
