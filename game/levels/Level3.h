#pragma once

#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Listener.h"
#include "engine/core/Ref.h"
#include "engine/render/AnimationController.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/ColorPicker.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/LevelManager.h"
#include "game/machines/CraneControls.h"

namespace game {

/// The paint station. Three paint arms spray the car one after the other while the paint
/// button is held; each needs more than 10 s of spraying, during which its surface fades
/// towards the colour on the picker. The third arm's end asks for the appreciation dialog.
class Level3 : public LevelManager {
public:
    /// Seconds of spraying each arm needs.
    static constexpr float kArmSeconds = 10.0f;

    /// Pose given to the car on start.
    engine::Ref<engine::SceneObject> carInitPoint;
    /// The on-screen paint button, shown on start.
    engine::Ref<engine::SceneObject> paintButton;
    /// The car; its renderers are painted.
    engine::Ref<CarPartsController> car;
    /// The shared paint material the finished surfaces get.
    engine::AssetRef<engine::Material> carPaintMaterial;
    /// Gives the current colour.
    engine::Ref<engine::ColorPicker> colorPicker;
    /// The paint arms in painting order; each carries an animation controller with "paint".
    std::vector<engine::Ref<CraneControls>> roticArms;
    /// The gameplay manager, taken on start.
    engine::Ref<GamePlayManager> gpManager;
    /// Spraying time accumulated by the current arm, in seconds.
    float paintTime = 0.0f;
    /// The spraying sound.
    engine::Ref<engine::SoundSource> paintAudio;
    /// Index of the current arm; equals the number of arms once all are done.
    int armCount = 0;
    /// The spray of each arm, in the order of `roticArms`.
    std::vector<engine::Ref<engine::ParticleEmitter>> particles;
    /// Listener of "CarPaintEvent"; built on create.
    engine::Listener<> carPaintAction;
    /// Listener of "CarStoppaint"; built on create.
    engine::Listener<> carStoppaintListener;
    /// The material the current arm tints.
    engine::AssetRef<engine::Material> changeMat;

    /// Sets the station up; called by the start step.
    void Init() override;
    /// Bound to the picker's change notification: every spray takes the picked colour.
    void OnColorSelect();
    /// One frame of spraying with the current arm; ignored once every arm is done.
    void PaintArm();
    /// Stops the current arm's spray; the accumulated time stays.
    void StopPaint();
    /// Finishes the current arm and moves on to the next.
    void EndPaint();
    /// Sets "_Color" of `mat` to `color` and puts `mat` into material slot 2 of `mesh`.
    void ChangeDoorMaterial(engine::MeshRenderer& mesh,
                            const engine::AssetRef<engine::Material>& mat,
                            const engine::Vec4& color);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override { Init(); }

private:
    engine::AnimationController& Animator(int arm) const;
    engine::ParticleEmitter& Spray(int arm) const;
    engine::MeshRenderer& Renderer(int index) const;
    // Picks the material the current arm tints; fetched once per arm, since the renderer's
    // own copy does not change while the arm sprays.
    void ChooseMaterial();

    int changeMatArm_ = -1;  // arm whose material `changeMat` holds
};

}  // namespace game
