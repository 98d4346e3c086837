#include "content/SceneContracts.h"

#include "game/assembly/GamePlayManager.h"
#include "game/flow/AttacherPoint.h"
#include "game/flow/GameManager.h"
#include "game/flow/LocalGameManager.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MissionBehavior.h"
#include "game/flow/UserConsentManager.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/CustomMinimap.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"

namespace content {
namespace {

class Collector {
public:
    Collector(std::vector<EditorReference>& out, const engine::Component& c)
        : out_(out), prefix_(c.Owner().Path() + ": " + c.TypeName() + ".") {}

    template <class T>
    void Add(const std::string& field, engine::Ref<T>& ref) {
        out_.push_back({prefix_ + field, static_cast<bool>(ref), [&ref] { ref = nullptr; }});
    }
    template <class T>
    void AddAll(const std::string& field, std::vector<engine::Ref<T>>& refs) {
        for (std::size_t i = 0; i < refs.size(); ++i) {
            Add(field + "[" + std::to_string(i) + "]", refs[i]);
        }
    }

private:
    std::vector<EditorReference>& out_;
    std::string prefix_;
};

void Collect(std::vector<EditorReference>& out, engine::Component& c) {
    Collector r(out, c);
    if (auto* m = dynamic_cast<game::UserConsentManager*>(&c)) {
        r.Add("TermsPanel", m->TermsPanel);
        r.Add("PrivacyButton", m->PrivacyButton);
        r.Add("Background", m->Background);
        r.Add("LoadingScreen", m->LoadingScreen);
    } else if (auto* m = dynamic_cast<game::MainMenu*>(&c)) {
        r.Add("levelSlectionPanel", m->levelSlectionPanel);
        r.Add("loading", m->loading);
        r.Add("exitDialog", m->exitDialog);
        r.AddAll("levelButton", m->levelButton);
        r.Add("levelobjectIveText", m->levelobjectIveText);
    } else if (auto* m = dynamic_cast<game::MissionBehavior*>(&c)) {
        r.Add("craneRight", m->craneRight);
        r.Add("craneLeft", m->craneLeft);
        r.Add("mouseOrbit", m->mouseOrbit);
        r.Add("lookAt", m->lookAt);
        r.Add("txt", m->txt);
        r.Add("objective", m->objective);
        auto& steps = m->simpleLevel.stuffsToDo;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string s = "stuffsToDo[" + std::to_string(i) + "].";
            r.Add(s + "pickPoint", steps[i].pickPoint);
            r.Add(s + "dropPoint", steps[i].dropPoint);
            r.Add(s + "campos", steps[i].campos);
        }
    } else if (auto* m = dynamic_cast<game::AttacherPoint*>(&c)) {
        r.Add("particleObject", m->particleObject);
    } else if (auto* m = dynamic_cast<game::CarPartsManager*>(&c)) {
        r.AddAll("items", m->items);
    } else if (auto* m = dynamic_cast<game::LocalGameManager*>(&c)) {
        for (std::size_t i = 0; i < m->uiData.size(); ++i) {
            r.Add("uiData[" + std::to_string(i) + "].panel", m->uiData[i].panel);
        }
    } else if (auto* m = dynamic_cast<game::CraneControls*>(&c)) {
        r.Add("armBase.armTransform", m->armBase.armTransform);
        r.Add("firstArm.armTransform", m->firstArm.armTransform);
        r.Add("secondArm.armTransform", m->secondArm.armTransform);
        r.Add("thirdArm.armTransform", m->thirdArm.armTransform);
        r.Add("audioSource", m->audioSource);
    } else if (auto* m = dynamic_cast<game::RobotTriggerScript*>(&c)) {
        r.Add("joint", m->joint);
        r.Add("weldingparticles", m->weldingparticles);
        r.AddAll("nozles", m->nozles);
    } else if (auto* m = dynamic_cast<game::MouseOrbitScript*>(&c)) {
        r.Add("target", m->target);
        r.Add("eventTrigger", m->eventTrigger);
    } else if (auto* m = dynamic_cast<game::LookAtScript*>(&c)) {
        r.Add("target", m->target);
    } else if (auto* m = dynamic_cast<game::CraneLifterScript*>(&c)) {
        r.Add("indictor", m->indictor);
        r.Add("rayOrigin", m->rayOrigin);
        r.Add("joint", m->joint);
    } else if (auto* m = dynamic_cast<game::GameManager*>(&c)) {
        r.Add("pauseDialog", m->pauseDialog);
        r.Add("gameOverDialog", m->gameOverDialog);
        r.Add("levelCompleteDialog", m->levelCompleteDialog);
        r.Add("rateUsDialog", m->rateUsDialog);
        r.Add("loading", m->loading);
        r.Add("revivePanel", m->revivePanel);
        r.Add("nextButton", m->nextButton);
        r.Add("appreciationDialog", m->appreciationDialog);
    } else if (auto* m = dynamic_cast<game::GamePlayManager*>(&c)) {
        r.Add("uiItems.weldingButton", m->uiItems.weldingButton);
        r.Add("uiItems.objectText", m->uiItems.objectText);
        r.Add("uiItems.roboticArmsControls", m->uiItems.roboticArmsControls);
        r.Add("uiItems.rigthJoyStick", m->uiItems.rigthJoyStick);
        r.Add("uiItems.canvasMap", m->uiItems.canvasMap);
        r.Add("gpItems.roboticArm", m->gpItems.roboticArm);
        r.Add("gpItems.chainLifter", m->gpItems.chainLifter);
        r.Add("gpItems.carChasis", m->gpItems.carChasis);
        r.Add("gpItems.camera", m->gpItems.camera);
        r.Add("gpItems.mapCamera", m->gpItems.mapCamera);
        r.Add("gpItems.otherAudioSource", m->gpItems.otherAudioSource);
        r.AddAll("levelManager", m->levelManager);
    }
}

}  // namespace

std::vector<EditorReference> EditorReferences(engine::Runtime& rt) {
    std::vector<EditorReference> out;
    for (engine::Component* c : rt.FindComponents<engine::Component>(true)) Collect(out, *c);
    return out;
}

}  // namespace content
