#pragma once

#include <memory>
#include <optional>

#include "engine/audio/Sound.h"
#include "engine/render/Material.h"
#include "engine/storage/StoredSettings.h"
#include "game/assembly/CarStateScriptAble.h"
#include "game/assembly/ObjectiveStringScriptable.h"

namespace content {

/// The objective texts of the gameplay scene, by objective index (16 texts).
std::shared_ptr<game::ObjectiveStringScriptable> GameplayObjectives();

/// The cue clips, by cue index: 0 the primer-pool sound, 1 the success chime.
std::shared_ptr<engine::AudioClip> PoolCue();
std::shared_ptr<engine::AudioClip> SuccessCue();

/// The robot arm's motor hum.
std::shared_ptr<engine::AudioClip> ArmMotorSound();
/// The welding torch's crackle.
std::shared_ptr<engine::AudioClip> WeldingSound();

/// A new material of the given colour, smoothness and how metallic it looks under the lights;
/// the scene builders make their surfaces with it, once each.
std::shared_ptr<engine::Material> Surface(const char* name, const engine::Vec4& color, float gloss,
                                          float metal = 0.0f);

/// Shared material of unpainted metal: the chassis, tools and chains.
std::shared_ptr<engine::Material> BareSteel();
/// Shared material of the machines' paint.
std::shared_ptr<engine::Material> MachineOrange();
/// Shared material of the hall floor.
std::shared_ptr<engine::Material> FloorConcrete();
/// Shared material of the primer in the dipping pool.
std::shared_ptr<engine::Material> PrimerBath();
/// Shared material of the spot that shows where to weld next (glows).
std::shared_ptr<engine::Material> WeldSpot();
/// Shared material of the welding torch's tip (glows).
std::shared_ptr<engine::Material> TorchTip();

/// Shared materials of the car's glass (clear), tyres, bright metal (rims, badge, handles) and
/// dark trim (bumpers, grille, door edges).
std::shared_ptr<engine::Material> Glass();
std::shared_ptr<engine::Material> Rubber();
std::shared_ptr<engine::Material> Chrome();
std::shared_ptr<engine::Material> Trim();

/// The car's paint: the one material of every painted panel of the car, at every station and
/// in the mission, in the colour the player chose at the paint booth.
std::shared_ptr<engine::Material> CarPaint();
/// The red a car wears before any colour was chosen.
engine::Vec4 FactoryRed();
/// The colour kept in the stored settings as the player's choice, if one is kept. A stored
/// value that is no colour is said once in the log and reads as none.
std::optional<engine::Vec4> KeptCarColour(engine::StoredSettings& settings);
/// Keeps `color` as the player's choice (8 bits a channel, opaque).
void KeepCarColour(engine::StoredSettings& settings, const engine::Vec4& color);
/// Gives CarPaint the kept colour, or `fallback` when none is kept. Each scene that shows the
/// car calls it as it is built, so the car wears the choice of this run and of earlier ones.
void WearKeptCarColour(engine::StoredSettings& settings, const engine::Vec4& fallback);

/// The car at the welding station: a bare chassis, nothing fitted, weld points still to do.
std::shared_ptr<game::CarStateScriptAble> WeldingCarState();

}  // namespace content
