#include "game/levels/Level3.h"

#include <algorithm>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "game/assembly/CarStateScriptAble.h"
#include "game/core/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/machines/LookAtScript.h"
#include "game/machines/MouseOrbitScript.h"

namespace game {

void Level3::OnCreate() {
    carPaintAction = engine::Listener<>(this, &Level3::PaintArm);
    carStoppaintListener = engine::Listener<>(this, &Level3::StopPaint);
}

void Level3::OnEnable() {
    EventManager::StartListening(events::kCarPaintEvent, carPaintAction);
    EventManager::StartListening(events::kCarStoppaint, carStoppaintListener);
}

void Level3::OnDisable() {
    EventManager::StopListening(events::kCarPaintEvent, carPaintAction);
    EventManager::StopListening(events::kCarStoppaint, carStoppaintListener);
}

void Level3::Init() {
    gpManager = GamePlayManager::Instance();
    paintButton->SetActive(true);
    gpManager->uiItems.canvasMap->SetActive(false);
    gpManager->gpItems.mapCamera->Owner().SetActive(false);
    car->carParts.ChangeMaterials(carState->carMaterials);
    engine::SceneObject& carObject = car->Owner();
    carObject.SetPosition(carInitPoint->Position());
    carObject.SetRotation(carInitPoint->Rotation());
    colorPicker->Owner().SetActive(true);
    engine::PanelGroup& armControls = *gpManager->uiItems.roboticArmsControls;
    armControls.alpha = 0.0f;
    armControls.interactable = false;
    armControls.blocksInput = false;
    car->carParts.leftDoor->Owner().SetActive(true);
    gpManager->gpItems.camera->SetTarget(true, &engine::At(roticArms, 0, "roticArms")->Owner(),
                                         2.0f);
    gpManager->ShowAndChangeText(6);
    // The arms tint their renderers' own copies; made now, the first spray allocates nothing.
    // A renderer missing here is said when an arm reaches it.
    const auto& renderers = car->carParts.carMeshparts;
    for (const std::size_t index : {10u, 3u, 11u}) {
        if (index < renderers.size() && renderers[index]) renderers[index]->ReserveOwnCopies();
    }
    // The second arm's end gives renderer 3 the paint and the door's inside.
    if (renderers.size() > 3 && renderers[3]) renderers[3]->ReserveSlots(2);
}

void Level3::OnColorSelect() {
    const engine::Vec4 color = colorPicker->Color();
    for (const engine::Ref<engine::ParticleEmitter>& spray : particles) spray->startColor = color;
}

engine::AnimationController& Level3::Animator(int arm) const {
    CraneControls& crane = *engine::At(roticArms, arm, "roticArms");
    auto* animator = crane.Owner().GetComponent<engine::AnimationController>();
    if (animator == nullptr) {
        throw engine::ContentError("paint arm \"" + crane.Owner().Path() +
                                   "\" has no AnimationController");
    }
    return *animator;
}

engine::ParticleEmitter& Level3::Spray(int arm) const {
    return *engine::At(particles, arm, "particles");
}

engine::MeshRenderer& Level3::Renderer(int index) const {
    return *engine::At(car->carParts.carMeshparts, index, "carMeshparts");
}

void Level3::ChooseMaterial() {
    if (changeMatArm_ == armCount && changeMat) return;
    // Arm 0 tints slot 2 of renderer 10, arm 1 slot 0 of renderer 3, arm 2 slot 2 of 11.
    const int renderer = armCount == 0 ? 10 : armCount == 1 ? 3 : 11;
    const int slot = armCount == 1 ? 0 : 2;
    const std::vector<engine::AssetRef<engine::Material>>& own = Renderer(renderer).OwnMaterials();
    changeMat = engine::At(own, slot, "materials of a painted renderer");
    changeMatArm_ = armCount;
}

void Level3::PaintArm() {
    // Once the last arm is done there is no current arm: the events are ignored.
    if (armCount < 0 || static_cast<std::size_t>(armCount) >= roticArms.size()) return;
    Animator(armCount).SetBool("paint", true);
    Spray(armCount).Play();
    engine::SoundSource& audio = *paintAudio;
    if (!audio.IsPlaying()) audio.Play();

    paintTime += GetRuntime().DeltaTime();

    ChooseMaterial();
    if (armCount == 1) Renderer(12).SetMaterial(changeMat);
    // The arm may end just below; the tint then uses the material chosen before it ended.
    const engine::AssetRef<engine::Material> tinted = changeMat;

    if (paintTime > kArmSeconds) EndPaint();

    // Read after EndPaint, which zeroes it: the frame on which an arm finishes does not tint.
    const float factor = std::clamp(paintTime / kArmSeconds * GetRuntime().DeltaTime(), 0.0f, 1.0f);
    if (factor > 0.0f) {
        engine::Material& mat = *tinted;
        mat.SetColor(glm::mix(mat.Color(), colorPicker->Color(), factor));
    }
}

void Level3::StopPaint() {
    if (armCount >= 0 && static_cast<std::size_t>(armCount) < roticArms.size()) {
        Spray(armCount).Stop();
        Animator(armCount).SetBool("paint", false);
    }
    // After the last arm the spray and the animation are already off; the sound still stops.
    paintAudio->Stop();
}

void Level3::EndPaint() {
    paintTime = 0.0f;
    gpManager->PlayAudioClip(1);
    const auto& doors = carState->doorMaterils;
    switch (armCount) {
        case 0:
            ChangeDoorMaterial(Renderer(10), carPaintMaterial, colorPicker->Color());
            break;
        case 1: {
            Renderer(12).SetMaterial(engine::At(doors, 2, "doorMaterils"));
            Renderer(3).SetMaterials({carPaintMaterial, engine::At(doors, 0, "doorMaterils")});
            engine::SceneObject& child = Renderer(3).Owner().Child(0);
            auto* childRenderer = child.GetComponent<engine::MeshRenderer>();
            if (childRenderer == nullptr) {
                throw engine::ContentError("first child \"" + child.Path() +
                                           "\" of renderer 3 has no MeshRenderer");
            }
            childRenderer->SetMaterial(engine::At(doors, 0, "doorMaterils"));
            break;
        }
        case 2:
            ChangeDoorMaterial(Renderer(11), carPaintMaterial, colorPicker->Color());
            GameManager::Required().ShowAppreciationDialog();
            break;
        default:
            break;
    }
    Animator(armCount).SetBool("paint", false);
    Spray(armCount).Stop();
    armCount = std::min(armCount + 1, static_cast<int>(roticArms.size()));
    if (static_cast<std::size_t>(armCount) < roticArms.size()) {
        gpManager->gpItems.camera->SetTarget(true, &roticArms[armCount]->Owner(), 2.0f);
    }
}

void Level3::ChangeDoorMaterial(engine::MeshRenderer& mesh,
                                const engine::AssetRef<engine::Material>& mat,
                                const engine::Vec4& color) {
    mat->SetColor(color);
    // The renderer's own slots written in place: what reading them, changing one and writing
    // them back does, without two copies of the list.
    engine::At(mesh.OwnMaterials(), 2, "materials") = mat;
}

}  // namespace game
