/*
 * Lists what a built scene consists of as pieces that can be taken away one at a time, each with
 * the names by which an error line about its loss is recognised. Collect, a table of component
 * types, hands fields to a Fields object, which records a piece and, for a filled reference, an
 * edge to its target. ContentPieces adds components and objects, judging by those edges which of
 * them the game knows of. The same table serves the search for types it lacks and the lookup that
 * names a field by its address. SceneContract::OnStart stands apart and reports the needs a scene
 * does not meet.
 */
#include "content/SceneContracts.h"

#include <cctype>
#include <set>
#include <unordered_map>

#include "content/ControlsHelp.h"
#include "content/FrontEndScenes.h"
#include "content/GameplayScreen.h"
#include "content/LevelDialogs.h"
#include "content/WeldingStationLevel.h"
#include "content/TargetBeacon.h"
#include "content/stations/DrivingControls.h"
#include "content/stations/EngineSound.h"
#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LinkLabel.h"
#include "engine/ui/ScreenFocus.h"
#include "game/ads/AdsManagerAR.h"
#include "game/assembly/CarParts.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/Pickables.h"
#include "game/assembly/WeldingParts.h"
#include "game/flow/AttacherPoint.h"
#include "game/flow/GameManager.h"
#include "game/flow/LocalGameManager.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MissionBehavior.h"
#include "game/flow/SceneHelpers.h"
#include "game/flow/SettingsScreen.h"
#include "game/flow/UserConsentManager.h"
#include "game/levels/Level1.h"
#include "game/levels/Level2.h"
#include "game/levels/Level3.h"
#include "game/levels/Level4.h"
#include "game/levels/Level6.h"
#include "game/levels/Level7.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/CustomMinimap.h"
#include "game/machines/CustomPickableObjects.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"
#include "packages/vehicle/EngineSound.h"

namespace content {
namespace {

using engine::SceneObject;
using Kind = ContentPiece::Kind;

// The quotes are part of what is searched for: "Hall" with its closing quote is not found in a
// line that names "Hall/Car", so an object is not mistaken for its parent.
std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

/// A reference found on a component: its piece, and what it points at.
struct Edge {
    // An index into the list of pieces, not a pointer: the list grows while edges are gathered,
    // and growing moves its elements.
    std::size_t piece;
    const SceneObject* targetObject = nullptr;
    const engine::Component* targetComponent = nullptr;
};

/// Gathers the reference and asset pieces of one component.
class Fields {
public:
    // Takes the component's type name, path and handle once for all the pieces it yields. Both
    // lists belong to the caller, are appended to and must outlive this object.
    Fields(std::vector<ContentPiece>& out, std::vector<Edge>& edges, engine::Component& c)
        : out_(out),
          edges_(edges),
          type_(c.TypeName()),
          path_(c.Owner().Path()),
          holder_(c.GetHandle()) {}

    // Records a piece for an empty reference too, with `set` telling the two apart, but an edge
    // only when there is a target. A component target also enters its owner, so an edge's
    // targetObject is not null. The piece keeps the field's address and a closure that clears it:
    // neither may be used once the component is gone or the list that holds the field has been
    // resized.
    template <class T>
    void Ref(const std::string& field, engine::Ref<T>& ref) {
        // This reference holds only until the next Add, which may move the list's elements, so the
        // piece is completed before anything else is appended.
        ContentPiece& p = Add(Kind::Reference, field, static_cast<bool>(ref));
        p.remove = [&ref] { ref = nullptr; };
        p.field = &ref;
        // Add has just appended this field's piece, so it is the last one.
        Edge e{out_.size() - 1};
        if constexpr (std::is_base_of_v<SceneObject, T>) {
            e.targetObject = ref.Get();
        } else {
            e.targetComponent = ref.Get();
            if (e.targetComponent != nullptr) e.targetObject = &e.targetComponent->Owner();
        }
        if (e.targetObject != nullptr) edges_.push_back(e);
    }
    // One piece for each element, named by its position, as in "items[0]" and "items[1]"; an empty
    // list yields no piece at all.
    template <class T>
    void Refs(const std::string& field, std::vector<engine::Ref<T>>& refs) {
        for (std::size_t i = 0; i < refs.size(); ++i) Ref(Index(field, i), refs[i]);
    }
    // Like Ref, but without an edge: an asset is not an object of the scene, so pointing at one
    // makes nothing in the scene known.
    template <class T>
    void Asset(const std::string& field, engine::AssetRef<T>& asset) {
        ContentPiece& p = Add(Kind::Asset, field, static_cast<bool>(asset));
        p.remove = [&asset] { asset = nullptr; };
        p.field = &asset;
    }
    template <class T>
    void Assets(const std::string& field, std::vector<engine::AssetRef<T>>& assets) {
        for (std::size_t i = 0; i < assets.size(); ++i) Asset(Index(field, i), assets[i]);
    }
    // ("wheels", 2) gives "wheels[2]". It is static and public so that the table can put an index
    // in the middle of a name, as in "wheels[2].visual".
    static std::string Index(const std::string& field, std::size_t i) {
        return field + "[" + std::to_string(i) + "]";
    }

private:
    // Fills in what all field pieces share and returns the new element inside the list, for the
    // caller to add the field's address and the way to clear it.
    ContentPiece& Add(Kind kind, const std::string& field, bool set) {
        ContentPiece p;
        p.kind = kind;
        p.where = path_ + ": " + type_ + "." + field;
        p.set = set;
        p.holder = holder_;
        // The field itself, without the indices of the lists it sits in ("uiData.panel"), as
        // a reader that knows it names it; or the object and component that hold it, as the
        // engine's line for a content error in that component's own hooks does.
        std::string plain;
        // With "uiData[3].panel", `i` jumps from the '[' to its ']' and the loop's own step goes
        // past it, so "uiData.panel" is left. A bracket that is not closed ends the copy there.
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '[') {
                i = field.find(']', i);
                if (i == std::string::npos) break;
                continue;
            }
            plain += field[i];
        }
        // The inner lists are alternatives, and within one list all the texts must occur in the
        // line (see NamedBy). For a field without an index the first two are equal, which changes
        // nothing.
        p.names = {{type_ + "." + field}, {type_ + "." + plain}, {Quoted(path_), type_}};
        out_.push_back(std::move(p));
        return out_.back();
    }

    std::vector<ContentPiece>& out_;
    std::vector<Edge>& edges_;
    std::string type_;
    std::string path_;
    engine::Handle holder_;
};

// `at` is the prefix with its dot: "carParts." makes the pieces read "carParts.leftDoor" and so
// on.
void CarParts(Fields& f, const std::string& at, game::CarOriginalParts& parts) {
    f.Refs(at + "carMeshparts", parts.carMeshparts);
    f.Ref(at + "leftDoor", parts.leftDoor);
    f.Ref(at + "rightDoor", parts.rightDoor);
    f.Ref(at + "bonat", parts.bonat);
    f.Ref(at + "frontBumber", parts.frontBumber);
    f.Ref(at + "backBumber", parts.backBumber);
    f.Ref(at + "windScreen", parts.windScreen);
    f.Ref(at + "chasisWeldingParts", parts.chasisWeldingParts);
    f.Ref(at + "engine", parts.engine);
    f.Ref(at + "frontleftTyre", parts.frontleftTyre);
    f.Ref(at + "frontRightTyre", parts.frontRightTyre);
    f.Ref(at + "backlefttyre", parts.backlefttyre);
    f.Ref(at + "backRightTyre", parts.backRightTyre);
    f.Ref(at + "interior", parts.interior);
    f.Ref(at + "mislinious", parts.mislinious);
    f.Asset(at + "carState", parts.carState);
}

void Arm(Fields& f, const char* name, game::CraneControls::RoboticArm& joint) {
    f.Ref(std::string(name) + ".armTransform", joint.armTransform);
}

// The fields of the LevelManager base, which the level branches of Collect add ahead of their own.
void Level(Fields& f, game::LevelManager& l) {
    f.Asset("carState", l.carState);
    f.Ref("level1", l.level1);
    f.Ref("level2", l.level2);
}

// The table: every component type whose references or asset slots the content fills, and
// what they are. Returns false for a type it does not know.
bool Collect(Fields& f, engine::Component& c) {
    // The first cast that succeeds wins, and a cast to a base succeeds for its derived classes as
    // well. A class whose base has a branch of its own must therefore be tested before that base,
    // or its own fields are left out.
    if (auto* m = dynamic_cast<game::UserConsentManager*>(&c)) {
        f.Ref("TermsPanel", m->TermsPanel);
        f.Ref("PrivacyButton", m->PrivacyButton);
        f.Ref("Background", m->Background);
        f.Ref("LoadingScreen", m->LoadingScreen);
    } else if (auto* m = dynamic_cast<game::MainMenu*>(&c)) {
        f.Ref("levelSlectionPanel", m->levelSlectionPanel);
        f.Ref("loading", m->loading);
        f.Ref("exitDialog", m->exitDialog);
        f.Ref("lockedImage", m->lockedImage);
        f.Ref("lockedDialog", m->lockedDialog);
        f.Ref("watchVideodialog", m->watchVideodialog);
        f.Ref("watchVideoButton", m->watchVideoButton);
        f.Ref("selectbutton", m->selectbutton);
        f.Ref("noVideoDialog", m->noVideoDialog);
        f.Ref("levelSelectionPanel", m->levelSelectionPanel);
        f.Refs("levelButton", m->levelButton);
        f.Ref("levelobjectIveText", m->levelobjectIveText);
        f.Asset("levelObjectives", m->levelObjectives);
        f.Ref("progressNotice", m->progressNotice);
    } else if (auto* m = dynamic_cast<PanelSwitch*>(&c)) {
        f.Ref("panel", m->panel);
    } else if (auto* m = dynamic_cast<game::AdsManagerAR*>(&c)) {
        f.Ref("fpsMeter", m->fpsMeter);
    } else if (auto* m = dynamic_cast<game::MissionBehavior*>(&c)) {
        // The steps are structs in a list, so the index stands inside the name:
        // "simpleLevel.stuffsToDo[1].pickPoint".
        auto& steps = m->simpleLevel.stuffsToDo;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string s = Fields::Index("simpleLevel.stuffsToDo", i) + ".";
            f.Ref(s + "pickPoint", steps[i].pickPoint);
            f.Ref(s + "dropPoint", steps[i].dropPoint);
            f.Ref(s + "campos", steps[i].campos);
        }
        f.Ref("craneRight", m->craneRight);
        f.Ref("craneLeft", m->craneLeft);
        f.Ref("mouseOrbit", m->mouseOrbit);
        f.Ref("lookAt", m->lookAt);
        f.Ref("txt", m->txt);
        f.Ref("objective", m->objective);
    } else if (auto* m = dynamic_cast<game::LocalGameManager*>(&c)) {
        for (std::size_t i = 0; i < m->uiData.size(); ++i) {
            f.Ref(Fields::Index("uiData", i) + ".panel", m->uiData[i].panel);
        }
    } else if (auto* m = dynamic_cast<game::AttacherPoint*>(&c)) {
        f.Ref("particleObject", m->particleObject);
    } else if (auto* m = dynamic_cast<game::CarPartsManager*>(&c)) {
        f.Refs("items", m->items);
    } else if (auto* m = dynamic_cast<game::CustomPickableObjects*>(&c)) {
        f.Ref("pos", m->pos);
    } else if (auto* m = dynamic_cast<game::GameManager*>(&c)) {
        f.Ref("pauseDialog", m->pauseDialog);
        f.Ref("gameOverDialog", m->gameOverDialog);
        f.Ref("levelCompleteDialog", m->levelCompleteDialog);
        f.Ref("rateUsDialog", m->rateUsDialog);
        f.Ref("loading", m->loading);
        f.Ref("revivePanel", m->revivePanel);
        f.Ref("nextButton", m->nextButton);
        f.Ref("appreciationDialog", m->appreciationDialog);
    } else if (auto* m = dynamic_cast<game::GamePlayManager*>(&c)) {
        f.Ref("uiItems.weldingButton", m->uiItems.weldingButton);
        f.Ref("uiItems.objectText", m->uiItems.objectText);
        f.Ref("uiItems.roboticArmsControls", m->uiItems.roboticArmsControls);
        f.Ref("uiItems.rigthJoyStick", m->uiItems.rigthJoyStick);
        f.Ref("uiItems.canvasMap", m->uiItems.canvasMap);
        f.Ref("gpItems.roboticArm", m->gpItems.roboticArm);
        f.Ref("gpItems.chainLifter", m->gpItems.chainLifter);
        f.Ref("gpItems.carChasis", m->gpItems.carChasis);
        f.Ref("gpItems.carFinshed", m->gpItems.carFinshed);
        f.Ref("gpItems.camera", m->gpItems.camera);
        f.Ref("gpItems.mapCamera", m->gpItems.mapCamera);
        f.Ref("gpItems.otherAudioSource", m->gpItems.otherAudioSource);
        f.Assets("gpItems.clip", m->gpItems.clip);
        f.Asset("objective", m->objective);
        f.Refs("levelManager", m->levelManager);
    } else if (auto* m = dynamic_cast<game::CarPartsController*>(&c)) {
        f.Refs("carPartsPickAbles", m->carPartsPickAbles);
        f.Refs("carChasisWeldingparts", m->carChasisWeldingparts);
        f.Ref("carPartmoveToPoint", m->carPartmoveToPoint);
        f.Ref("gpManager", m->gpManager);
        CarParts(f, "carParts.", m->carParts);
    } else if (auto* m = dynamic_cast<game::WeldingParts*>(&c)) {
        f.Ref("partIndicatorParticles", m->partIndicatorParticles);
        f.Ref("weldingGmaeObject", m->weldingGmaeObject);
        f.Ref("lookPoint", m->lookPoint);
        f.Ref("weldingTimeSlider", m->weldingTimeSlider);
    } else if (auto* m = dynamic_cast<game::CarParts*>(&c)) {
        f.Ref("partIndicatorParticles", m->partIndicatorParticles);
        f.Ref("partNameText", m->partNameText);
        f.Ref("originalPart", m->originalPart);
        f.Ref("weldingPoints", m->weldingPoints);
    } else if (auto* m = dynamic_cast<game::Pickables*>(&c)) {
        f.Ref("pivotTransform", m->pivotTransform);
        f.Ref("joint", m->joint);
    } else if (auto* m = dynamic_cast<game::CraneControls*>(&c)) {
        Arm(f, "armBase", m->armBase);
        Arm(f, "firstArm", m->firstArm);
        Arm(f, "secondArm", m->secondArm);
        Arm(f, "thirdArm", m->thirdArm);
        f.Ref("audioSource", m->audioSource);
    } else if (auto* m = dynamic_cast<game::RobotTriggerScript*>(&c)) {
        f.Ref("joint", m->joint);
        f.Ref("rayCastPoint", m->rayCastPoint);
        f.Ref("weldingparticles", m->weldingparticles);
        f.Ref("gpmanager", m->gpmanager);
        f.Ref("weldingAudioSource", m->weldingAudioSource);
        f.Refs("nozles", m->nozles);
        f.Refs("attachPositions", m->attachPositions);
    } else if (auto* m = dynamic_cast<game::CraneLifterScript*>(&c)) {
        f.Ref("indictor", m->indictor);
        f.Ref("rayOrigin", m->rayOrigin);
        f.Ref("joint", m->joint);
    } else if (auto* m = dynamic_cast<game::MouseOrbitScript*>(&c)) {
        f.Ref("target", m->target);
        f.Ref("eventTrigger", m->eventTrigger);
        f.Ref("cam", m->cam);
        f.Ref("gpManager", m->gpManager);
    } else if (auto* m = dynamic_cast<game::LookAtScript*>(&c)) {
        f.Ref("target", m->target);
    } else if (auto* m = dynamic_cast<game::ExampleClass*>(&c)) {
        f.Ref("cam", m->cam);
    } else if (auto* m = dynamic_cast<game::Level1*>(&c)) {
        Level(f, *m);
        f.Ref("carInitPoint", m->carInitPoint);
        f.Ref("handAnim", m->handAnim);
        f.Ref("levelEndPoint", m->levelEndPoint);
        f.Ref("roboticArmPoisition", m->roboticArmPoisition);
        f.Ref("armView", m->armView);
        f.Assets("carMaterials", m->carMaterials);
        f.Ref("gpManager", m->gpManager);
    } else if (auto* m = dynamic_cast<game::Level2*>(&c)) {
        Level(f, *m);
        f.Ref("carInitPoint", m->carInitPoint);
        f.Ref("levelEndPoint", m->levelEndPoint);
        f.Ref("roboticArmPoisition", m->roboticArmPoisition);
        f.Ref("secondRoboticArm", m->secondRoboticArm);
        f.Ref("chainLifter", m->chainLifter);
        f.Ref("car", m->car);
        f.Assets("carMaterials", m->carMaterials);
        f.Ref("firstArmView", m->firstArmView);
        f.Ref("secondArmView", m->secondArmView);
        f.Ref("lifterView", m->lifterView);
        f.Ref("gpManager", m->gpManager);
    } else if (auto* m = dynamic_cast<game::Level3*>(&c)) {
        Level(f, *m);
        f.Ref("carInitPoint", m->carInitPoint);
        f.Ref("paintButton", m->paintButton);
        f.Ref("car", m->car);
        f.Asset("carPaintMaterial", m->carPaintMaterial);
        f.Ref("colorPicker", m->colorPicker);
        f.Refs("roticArms", m->roticArms);
        f.Ref("gpManager", m->gpManager);
        f.Ref("paintAudio", m->paintAudio);
        f.Refs("particles", m->particles);
        f.Asset("changeMat", m->changeMat);
    } else if (auto* m = dynamic_cast<game::Level4*>(&c)) {
        Level(f, *m);
        f.Ref("carInitPoint", m->carInitPoint);
        f.Ref("levelEndPoint", m->levelEndPoint);
        f.Ref("chainLifter", m->chainLifter);
        f.Ref("chainLifterPos", m->chainLifterPos);
        f.Ref("car", m->car);
        f.Refs("carPartsPickAbles", m->carPartsPickAbles);
        f.Ref("gpManager", m->gpManager);
    } else if (auto* m = dynamic_cast<game::Level6*>(&c)) {
        Level(f, *m);
        f.Ref("carInitPoint", m->carInitPoint);
        f.Ref("levelEndPoint", m->levelEndPoint);
        f.Ref("_RPMCamera", m->_RPMCamera);
        f.Ref("carController", m->carController);
        f.Ref("vehicleControls", m->vehicleControls);
        f.Ref("otherControls", m->otherControls);
        f.Ref("car", m->car);
        f.Ref("level6Items", m->level6Items);
        f.Ref("exaustParticles", m->exaustParticles);
        f.Ref("fuelSlider", m->fuelSlider);
        f.Ref("airSlider", m->airSlider);
        f.Ref("_CO2Text", m->_CO2Text);
        f.Ref("lifter", m->lifter);
        f.Ref("gpManager", m->gpManager);
    } else if (auto* m = dynamic_cast<game::Level7*>(&c)) {
        Level(f, *m);
        f.Ref("levelEndPoint", m->levelEndPoint);
        f.Ref("carController", m->carController);
        f.Ref("vehicleControls", m->vehicleControls);
        f.Ref("otherControls", m->otherControls);
        f.Ref("car", m->car);
        f.Ref("level7Items", m->level7Items);
        f.Ref("gpManager", m->gpManager);
    } else if (auto* m = dynamic_cast<WeldingStationLevel*>(&c)) {
        Level(f, *m);
    } else if (auto* m = dynamic_cast<StationControls*>(&c)) {
        f.Refs("arms", m->arms);
        f.Refs("armControls", m->armControls);
        f.Ref("orbit", m->orbit);
        f.Ref("orbitDrag", m->orbitDrag);
        f.Ref("paint", m->paint);
        f.Refs("paintControls", m->paintControls);
        f.Refs("idleButtons", m->idleButtons);
    } else if (auto* m = dynamic_cast<stations::GameControlsGroup*>(&c)) {
        f.Refs("controls", m->controls);
    } else if (auto* m = dynamic_cast<content::EngineSound*>(&c)) {
        // This is the class of the content namespace; the vehicle package has another of the same
        // name, handled next, with a sound source slot besides. The namespaces must stay written
        // out to keep them apart.
        f.Ref("car", m->car);
    } else if (auto* m = dynamic_cast<vehicle::EngineSound*>(&c)) {
        f.Ref("car", m->car);
        f.Ref("source", m->source);
    } else if (auto* m = dynamic_cast<vehicle::CarController*>(&c)) {
        for (std::size_t i = 0; i < m->wheels.size(); ++i) {
            f.Ref(Fields::Index("wheels", i) + ".visual", m->wheels[i].visual);
        }
    } else if (auto* m = dynamic_cast<game::SettingsScreen*>(&c)) {
        f.Ref("generalPage", m->generalPage);
        f.Ref("keysPage", m->keysPage);
        f.Ref("generalTab", m->generalTab);
        f.Ref("keysTab", m->keysTab);
        f.Ref("musicButton", m->musicButton);
        f.Ref("effectsButton", m->effectsButton);
        f.Ref("fullScreenButton", m->fullScreenButton);
        f.Ref("volumeSlider", m->volumeSlider);
        f.Ref("volumeText", m->volumeText);
        f.Refs("qualityButtons", m->qualityButtons);
        for (std::size_t i = 0; i < m->keyBindings.size(); ++i) {
            f.Ref(Fields::Index("keyBindings", i) + ".button", m->keyBindings[i].button);
        }
        f.Ref("backButton", m->backButton);
    } else if (auto* m = dynamic_cast<ControlsHelp*>(&c)) {
        f.Ref("title", m->title);
        for (std::size_t i = 0; i < m->rows.size(); ++i) {
            const std::string row = Fields::Index("rows", i);
            f.Ref(row + ".control", m->rows[i].control);
            f.Ref(row + ".keys", m->rows[i].keys);
            f.Ref(row + ".pad", m->rows[i].pad);
            f.Ref(row + ".does", m->rows[i].does);
        }
    } else if (auto* m = dynamic_cast<ControlsOnFirstPlay*>(&c)) {
        f.Ref("help", m->help);
    } else if (auto* m = dynamic_cast<ReviveByVideo*>(&c)) {
        f.Ref("noVideoNotice", m->noVideoNotice);
        f.Ref("gameOverDialog", m->gameOverDialog);
    } else if (auto* m = dynamic_cast<TargetBeacon*>(&c)) {
        f.Ref("setDown", m->setDown);
    } else if (auto* m = dynamic_cast<engine::SoundSource*>(&c)) {
        f.Asset("clip", m->clip);
    } else if (auto* m = dynamic_cast<engine::Camera*>(&c)) {
        f.Ref("targetImage", m->targetImage);
    } else {
        // Nothing has been recorded for the component at this point. UnlistedComponentTypes takes
        // the answer as the cue to look in the set of types without references.
        return false;
    }
    return true;
}

// Types that hold no reference or asset slot the content fills, or none a piece could take
// away: their references are made by the game as it runs (the joint's connected body, the
// music's sound source), or
// they live inside their station's builder, out of this table's reach (the test drive's track
// keeper and chase camera, the bench's gauge and throttle, the paint booth's colour keeper and
// progress).
const std::set<std::string, std::less<>> kWithoutReferences = {
    "AnimationController",
    "BackgroundMusic",
    "BenchThrottle",
    "ColourKeeper",
    "FocusRole",
    "PlayScreen",
    "BoxCollider",
    "Button",
    "CapsuleCollider",
    "ChaseCamera",
    "ColorPicker",
    "CustomMinimap",
    "DataManager",
    "DialogPanel",
    "DragSurface",
    "DrivingButton",
    "EventManager",
    "HrefManager",
    "Image",
    "InputButton",
    "ItemScript",
    "Joystick",
    "LinkLabel",
    "MeshCollider",
    "MeshRenderer",
    "MissionVideoOffer",
    "OnEvent",
    "PaintProgress",
    "PanelGroup",
    "ParticleEmitter",
    "PhysicsJoint",
    "ReviveOffer",
    "RigidBody",
    "RpmGauge",
    "SceneContract",
    "SceneLoading",
    "Slider",
    "SphereCollider",
    "Splash",
    "TextLabel",
    "TrackKeeper",
    "oneneableadsrect",
};

// Appends in pre-order, each object ahead of its children. The callers build on that: the starting
// object is element 0 if it passes, and reading the list backwards meets children before their
// parents. An object that `within` refuses ends the descent there, so what lies below it is left
// out even if it would pass by itself.
void Walk(const SceneObject& o, const std::function<bool(const SceneObject&)>& within,
          std::vector<const SceneObject*>& out) {
    if (!within(o)) return;
    out.push_back(&o);
    for (std::size_t i = 0; i < o.ChildCount(); ++i) Walk(o.Child(i), within, out);
}

// What the player sees and touches: a control the game holds no reference to is reached by
// the pointer alone, and a picture only drawn.
bool Visual(const engine::Component& c) {
    // A button's focus role and the play screen's mark belong to the controls too: they are how
    // a player without a pointer moves through them.
    return dynamic_cast<const engine::UIControl*>(&c) != nullptr ||
           dynamic_cast<const engine::FocusRole*>(&c) != nullptr ||
           dynamic_cast<const engine::PlayScreen*>(&c) != nullptr ||
           dynamic_cast<const engine::MeshRenderer*>(&c) != nullptr ||
           dynamic_cast<const engine::ParticleEmitter*>(&c) != nullptr;
}

// Climbs from `o` through its parents. An object counts as below itself, and a null `o` gives
// false.
bool Below(const SceneObject* o, const SceneObject& top) {
    for (; o != nullptr; o = o->Parent()) {
        if (o == &top) return true;
    }
    return false;
}

}  // namespace

// Checks each need against the scene as it stands at the start. A holder that no longer resolves
// is reported as missing, and one that fails the need's test as having no such component. For a
// need of type Button at path Menu the second line reads: "Menu" has no Button: the scene cannot
// go on without its Button.
void SceneContract::OnStart() {
    for (const Need& need : needs_) {
        // The cast is unchecked, so a need's handle must be that of a scene object and not of a
        // component. The test on the next line runs only with a holder that resolved.
        const auto* holder = static_cast<const SceneObject*>(engine::Object::Resolve(need.holder));
        if (holder != nullptr && need.has(*holder)) continue;
        engine::ReportContentError(
            this, "start",
            engine::ContentError(Quoted(need.path) +
                                 (holder == nullptr ? " is missing" : " has no " + need.type) +
                                 ": the scene cannot go on without its " + need.type));
    }
}

// True when at least one of the lists in `names` has all its texts somewhere in the line, in
// whatever order. With the lists {"Level1.car"} and {"\"Hall\"", "Level1"}, a line that holds only
// "Hall" in its quotes does not match; it must speak of Level1 too.
bool ContentPiece::NamedBy(std::string_view line) const {
    // Whatever the case: the game's own texts write some names their own way ("Eventmanager").
    const auto lower = [](std::string_view text) {
        std::string l(text);
        // std::tolower is defined only for values of unsigned char and EOF, and a byte of
        // non-ASCII text may be negative as a plain char; hence the inner cast.
        for (char& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return l;
    };
    const std::string l = lower(line);
    for (const auto& all : names) {
        // Starts false for an empty list, which would otherwise match any line, having no text
        // that could fail.
        bool every = !all.empty();
        // A plain substring search: "Button" is also found inside "DrivingButton". A type name by
        // itself is thus a loose match, and for that reason it is mostly paired with a quoted
        // path.
        for (const std::string& text : all) every &= l.find(lower(text)) != std::string::npos;
        if (every) return true;
    }
    return false;
}

// The switch has no default, so compilers that warn about unhandled enumerators can point at a
// kind added later. The "?" is for a value outside the enumeration.
const char* KindName(ContentPiece::Kind kind) {
    switch (kind) {
        case Kind::Reference:
            return "reference";
        case Kind::Asset:
            return "asset";
        case Kind::Component:
            return "component";
        case Kind::Object:
            return "object";
    }
    return "?";
}

// Works in passes over the objects that `within` lets through: field pieces, then the targets and
// listeners drawn from them, then components, then objects, and the result keeps that order. The
// pieces hold raw addresses into the live scene. Once one that destroys a component or an object
// has been removed, others may point at what is gone, so make a new list before removing more.
std::vector<ContentPiece> ContentPieces(engine::Runtime& rt,
                                        const std::function<bool(const SceneObject&)>& within) {
    std::vector<const SceneObject*> objects;
    for (const SceneObject* root : rt.Roots()) Walk(*root, within, objects);

    std::vector<ContentPiece> out;
    std::vector<Edge> edges;
    for (const SceneObject* o : objects) {
        for (const auto& c : o->Components()) {
            // Collect's answer is not needed here: a type it does not know adds no field pieces,
            // but can still get a component piece further down.
            Fields f(out, edges, *c);
            Collect(f, *c);
        }
    }
    // What the game knows of: the objects its references point at, or the owners of the
    // components they point at.
    std::set<const SceneObject*> known;
    // Edges come only from holders that `within` let through, so a reference held outside that
    // selection does not make its target known.
    std::set<const engine::Component*> knownComponents;
    for (const Edge& e : edges) {
        known.insert(e.targetObject);
        if (e.targetComponent != nullptr) knownComponents.insert(e.targetComponent);
    }
    // The names of what refers to a piece: an error where such a reference is used names it.
    std::vector<std::pair<const engine::Component*, std::vector<std::string>>> listeners;
    for (const SceneObject* o : objects) {
        for (const auto& c : o->Components()) {
            // A control whose listener finds its component gone says so in its own name.
            const std::vector<std::string> raiser = {Quoted(o->Path()), c->TypeName()};
            // Run on each listener an event holds. One without a target component is passed over;
            // for the others the control's own path and type become a name of the target. The
            // parameter is `auto` because the events carry different arguments.
            const auto add = [&](const auto& listener) {
                if (const engine::Component* t = listener.Target())
                    listeners.push_back({t, raiser});
            };
            // Events are looked for type by type. A new control with an event needs its own lines
            // here, or an error raised through that event is not credited to the component it
            // calls.
            if (auto* b = dynamic_cast<const engine::Button*>(c.get())) b->onClick.ForEach(add);
            if (auto* s = dynamic_cast<const engine::Slider*>(c.get())) {
                s->onValueChanged.ForEach(add);
            }
            if (auto* d = dynamic_cast<const engine::DragSurface*>(c.get())) {
                d->onDrag.ForEach(add);
                d->onEndDrag.ForEach(add);
            }
            if (auto* k = dynamic_cast<const engine::ColorPicker*>(c.get())) {
                k->onColorChanged.ForEach(add);
            }
            if (auto* l = dynamic_cast<const engine::LinkLabel*>(c.get())) {
                l->onLinkClick.ForEach(add);
            }
        }
    }
    // Adds to `to` the names of whatever points at a piece, with `refersHere` deciding which
    // targets count. A matching reference lends all the names of its field piece, a listener its
    // control's path and type. The edges' indices stay right while `out` grows, as pieces are only
    // ever appended behind the field pieces.
    const auto referrers = [&](const auto& refersHere, std::vector<std::vector<std::string>>& to) {
        for (const Edge& e : edges) {
            if (refersHere(e.targetObject, e.targetComponent)) {
                const auto& theirs = out[e.piece].names;
                // `to` belongs to a piece that is not in `out` yet, so this insertion cannot move
                // the names it is copying from.
                to.insert(to.end(), theirs.begin(), theirs.end());
            }
        }
        for (const auto& [target, raiser] : listeners) {
            if (refersHere(&target->Owner(), target)) to.push_back(raiser);
        }
    };
    // A control counts when a reference points at it; a picture also when one points at its
    // object or its parent (the game reads renderers on the parts it knows, and below them).
    const auto knownHere = [&](const engine::Component& c) {
        // A reference straight to the component settles it for controls and pictures alike. For a
        // control nothing else counts: one pointing merely at its object is not enough.
        if (knownComponents.contains(&c)) return true;
        if (dynamic_cast<const engine::UIControl*>(&c) != nullptr) return false;
        const SceneObject& o = c.Owner();
        // Looks one level up and no further. With Car known, a renderer on its child Door counts,
        // but one on Glass below Door does not, unless Door or Glass is itself pointed at.
        return known.contains(&o) || (o.Parent() != nullptr && known.contains(o.Parent()));
    };
    // Counted over the whole runtime and not just the selected objects, since a bare type name
    // singles out a component only if the scene has no other of that type.
    std::unordered_map<std::string, int> typeCount;
    for (engine::Component* c : rt.FindComponents<engine::Component>(true)) {
        ++typeCount[c->TypeName()];
    }
    for (const SceneObject* o : objects) {
        for (const auto& c : o->Components()) {
            // A control or a picture the game does not know of is the player's alone: without
            // it a screen lacks a button or a picture, which nothing in the game can tell.
            if (Visual(*c) && !knownHere(*c)) continue;
            // A component piece has no field behind it, so only its kind, place, names and way of
            // removal are filled in.
            ContentPiece p;
            p.kind = Kind::Component;
            const std::string type = c->TypeName();
            p.where = o->Path() + ": " + type;
            // A reader that looks for it on the object, above or below it names where it
            // looked and what it missed; one that looks for any collider says "Collider".
            const bool collider = dynamic_cast<const engine::Collider*>(c.get()) != nullptr;
            const auto at = [&](const SceneObject& where) {
                p.names.push_back({Quoted(where.Path()), type});
                if (collider) p.names.push_back({Quoted(where.Path()), "Collider"});
            };
            // For a Button on C, below B, below A, this pairs "Button" with the paths of C, B and
            // A, so a line about a search from any of the three is recognised.
            for (const SceneObject* up = o; up != nullptr; up = up->Parent()) at(*up);
            std::vector<const SceneObject*> below;
            // Takes the whole subtree, whatever `within` says: a reader may have started its
            // search from an object outside the selection.
            Walk(
                *o, [](const SceneObject&) { return true; }, below);
            // Starts at 1 because element 0 is `o` itself, which the climb above has already
            // named.
            for (std::size_t i = 1; i < below.size(); ++i) at(*below[i]);
            // The only one of its type in the scene is named by its type alone, and a trigger
            // found by its tag by the tag.
            if (typeCount[type] == 1) p.names.push_back({type});
            if (collider && !o->Tag().empty()) p.names.push_back({Quoted(o->Tag())});
            const engine::Component* target = c.get();
            // Only what points at this very component counts here. A reference to its object lends
            // its names to the object's piece instead.
            referrers(
                [target](const SceneObject*, const engine::Component* t) { return t == target; },
                p.names);
            engine::Component* doomed = c.get();
            // Captures a raw pointer, so it may run once and only while the component lives. The
            // runtime is fetched first because `doomed` may not be touched after its destruction,
            // and the deletion is asked for at once so that the caller goes on with a scene that
            // no longer has the component.
            p.remove = [doomed] {
                engine::Runtime& rt = doomed->GetRuntime();
                rt.Destroy(*doomed);
                rt.DeleteDestroyedNow();
            };
            out.push_back(std::move(p));
        }
    }
    // An object with something the player alone sees or touches in it counts when the game
    // knows of something in it.
    std::unordered_map<const SceneObject*, bool> visualBelow;
    std::unordered_map<const SceneObject*, bool> knownBelow;
    // Backwards through the pre-order list, so the answers for an object's children are ready when
    // its own turn comes.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const SceneObject* o = *it;
        bool visual = false;
        for (const auto& c : o->Components()) visual |= Visual(*c);
        bool k = known.contains(o);
        for (std::size_t i = 0; i < o->ChildCount(); ++i) {
            // For a child that `within` refused there is no entry, and operator[] then makes one
            // that is false: such a subtree counts as neither visual nor known.
            visual |= visualBelow[&o->Child(i)];
            k |= knownBelow[&o->Child(i)];
        }
        visualBelow[o] = visual;
        knownBelow[o] = k;
    }
    for (const SceneObject* o : objects) {
        // Roots get no object piece. The names below take the parent's name without a check and
        // depend on this.
        if (o->Parent() == nullptr) continue;
        // A panel holding nothing but pictures and buttons that no reference reaches is skipped;
        // one reference to any button in it brings the panel back. An object with nothing visual
        // in it is listed whether it is known or not.
        if (visualBelow[o] && !knownBelow[o]) continue;
        ContentPiece p;
        p.kind = Kind::Object;
        p.where = o->Path();
        // A reader of the parent's children by index names the parent; one of a tagged
        // object, the tag; and one of what is on it or below it, that.
        p.names = {{Quoted(o->Path())}, {"children of " + o->Parent()->Name()}};
        std::vector<const SceneObject*> below;
        Walk(
            *o, [](const SceneObject&) { return true; }, below);
        // Element 0 is not skipped this time: the object's own tag and components go with it as
        // well.
        for (const SceneObject* b : below) {
            if (!b->Tag().empty()) p.names.push_back({Quoted(b->Tag())});
            // What it held, named where a reader looked for it: on its object or above.
            for (const auto& c : b->Components()) {
                // Climbs past `o` up to the root, since the component may have been looked for
                // from an ancestor that survives the removal. The same pair can be entered more
                // than once, for instance with two colliders of one type, which costs time but
                // changes no match.
                for (const SceneObject* up = b; up != nullptr; up = up->Parent()) {
                    p.names.push_back({Quoted(up->Path()), c->TypeName()});
                }
            }
        }
        // Whatever points into the subtree loses its target along with this object, so a reference
        // to a component deep inside names this piece too.
        referrers([o](const SceneObject* to, const engine::Component*) { return Below(to, *o); },
                  p.names);
        // The walk gives out const pointers, while the runtime destroys through a mutable one.
        SceneObject* doomed = const_cast<SceneObject*>(o);
        p.remove = [doomed] {
            engine::Runtime& rt = doomed->GetRuntime();
            rt.Destroy(*doomed);
            rt.DeleteDestroyedNow();
        };
        out.push_back(std::move(p));
    }
    return out;
}

// Returns, sorted and without repeats, the type names in the scene that neither Collect nor
// kWithoutReferences covers; an empty result means the table is complete for this scene. A new
// component type belongs in Collect if the content fills references or assets on it, otherwise in
// the set, spelled just as TypeName() returns it.
std::vector<std::string> UnlistedComponentTypes(engine::Runtime& rt) {
    std::set<std::string> unlisted;
    // Collect needs somewhere to write. These pieces and edges are dropped unread, as only its
    // answer matters here.
    std::vector<ContentPiece> scratch;
    std::vector<Edge> edges;
    for (engine::Component* c : rt.FindComponents<engine::Component>(true)) {
        Fields f(scratch, edges, *c);
        if (Collect(f, *c)) continue;
        const std::string type = c->TypeName();
        if (!kWithoutReferences.contains(type)) unlisted.insert(type);
    }
    return {unlisted.begin(), unlisted.end()};
}

namespace {

// The fields of the loaded scene by address, made at the first empty reference after a load
// and again (at most once a second of frames) when one is met that it does not hold.
struct FieldNames {
    // The runtime and the load count the table was made for; NameField makes it anew when either
    // differs. The pointer is only compared, not followed, so it may outlive its runtime.
    const engine::Runtime* runtime = nullptr;
    std::uint64_t loads = 0;
    // The frame of the last Make, from which NameField counts its wait before scanning again for
    // an unknown address.
    std::uint64_t madeAtFrame = 0;
    struct Entry {
        std::string name;
        // Resolved at each lookup to learn whether the component that held the field still lives,
        // which the address by itself cannot tell.
        engine::Handle holder;
    };
    // Keyed by the address of the reference or asset field itself, the one a ContentPiece keeps in
    // `field`. Keys are compared and not read through, so an entry may stay behind after its
    // component is gone.
    std::unordered_map<const void*, Entry> byAddress;

    // Replaces the whole table with the fields of all components found now. The stamps are set in
    // the same step, so the caller sees a table that is current and does not start another scan in
    // the same frame.
    void Make(engine::Runtime& rt) {
        runtime = &rt;
        loads = rt.SceneLoadCount();
        madeAtFrame = rt.FrameCount();
        byAddress.clear();
        std::vector<ContentPiece> pieces;
        std::vector<Edge> edges;
        for (engine::Component* c : rt.FindComponents<engine::Component>(true)) {
            Fields f(pieces, edges, *c);
            Collect(f, *c);
        }
        for (const ContentPiece& p : pieces) {
            // "path: Type.field" reads "Type.field of "path"".
            const std::size_t colon = p.where.rfind(": ");
            // "Hall/Car: Level1.car" becomes Level1.car of "Hall/Car"; the + 2 steps over the
            // colon and the space. Searching from the end keeps a path that itself holds ": "
            // whole, and the separator is sure to be found because Fields::Add writes it into each
            // piece's place.
            byAddress[p.field] = {
                p.where.substr(colon + 2) + " of " + Quoted(p.where.substr(0, colon)), p.holder};
        }
    }
    // Null stands both for an address that was not recorded and for one whose component is gone;
    // NameField tells the two apart by asking the map itself. The pointer returned is good until
    // the next Make.
    const Entry* Find(const void* address) const {
        const auto it = byAddress.find(address);
        // A component made since at the address of one that is gone is another one.
        if (it == byAddress.end() || engine::Object::Resolve(it->second.holder) == nullptr) {
            return nullptr;
        }
        return &it->second;
    }
};

// Turns the address of a field into a name for an error line, or into an empty string when there
// is no current runtime or the address is not in the table even after the scan allowed here. The
// table is shared between calls without a lock, so they must come from one thread.
std::string NameField(const void* address) {
    if (!engine::Runtime::HasCurrent()) return {};
    static FieldNames names;
    engine::Runtime& rt = engine::Runtime::Current();
    if (names.runtime != &rt || names.loads != rt.SceneLoadCount()) names.Make(rt);
    const FieldNames::Entry* e = names.Find(address);
    // An entry whose component is gone is from an earlier scene or runtime: the table is old.
    const bool old = e == nullptr && names.byAddress.contains(address);
    // A dead entry brings on a new scan at once, an unknown address only 60 frames after the last
    // one. With a table made at frame 100, a miss at frame 130 returns empty and one at 160 scans
    // again. Without the wait, a field that Collect does not list would cost a pass over the whole
    // scene at each error.
    if (e == nullptr && (old || rt.FrameCount() >= names.madeAtFrame + 60)) {
        names.Make(rt);
        e = names.Find(address);
    }
    return e != nullptr ? e->name : std::string();
}

}  // namespace

// Gives the engine a plain function to call. No table is made here; the first lookup with a
// runtime in place does that, so this can run before a scene is loaded.
void NameFieldsInContentErrors() {
    engine::SetFieldNamer(&NameField);
}

}  // namespace content
