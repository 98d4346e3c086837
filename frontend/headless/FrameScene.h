#pragma once

#include <vector>

#include "engine/scene/Runtime.h"

namespace engine {
class Camera;
class MeshRenderer;
class ParticleEmitter;
class UIControl;
class SoundSource;
}  // namespace engine

namespace frontend {

/// What the window needs of the scene this frame, found in one walk of the hierarchy after
/// the frame ran: the live cameras, mesh renderers, particle emitters, UI controls and sound
/// sources, each in hierarchy order. The lists keep their capacity from frame to frame, so a
/// steady scene gathers with no allocation. They stay valid until the next frame runs (objects
/// are only deleted at the end of a frame).
struct FrameScene {
    std::vector<engine::Camera*> cameras;
    std::vector<engine::MeshRenderer*> renderers;
    std::vector<engine::ParticleEmitter*> emitters;
    std::vector<engine::UIControl*> controls;
    std::vector<engine::SoundSource*> sounds;

    /// Refills the lists from the active objects of `rt`.
    void Gather(const engine::Runtime& rt);
};

}  // namespace frontend
