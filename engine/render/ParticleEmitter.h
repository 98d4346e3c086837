#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

/// One live particle, in world space.
struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    Vec4 color{1, 1, 1, 1};
    float size = 0.1f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

/// Emits particles in a cone around its object's forward axis and moves them in scaled time,
/// in its per-frame hook. New particles take the start colour at the moment they are born.
/// Random choices come from the emitter's own seeded sequence, so runs repeat exactly.
class ParticleEmitter : public Component {
public:
    /// Room for this many particles is taken when the emitter is made, with its scene: an
    /// emitter first played on an event frame (a part revealed, a spray started) then plays
    /// from memory it already has. More is taken at the first Play when maxParticles is larger.
    static constexpr std::size_t kReservedParticles = 96;

    ParticleEmitter() { particles_.reserve(kReservedParticles); }

    /// Colour, lifetime (seconds), speed (units per second) and size of each new particle.
    Vec4 startColor{1, 1, 1, 1};
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.1f;
    /// Particles born per second while emitting.
    float emissionRate = 30.0f;
    /// Half-angle of the emission cone in degrees.
    float coneAngle = 20.0f;
    /// Multiplies a downward acceleration of 9.81.
    float gravityModifier = 0.0f;
    /// Births beyond this many live particles are skipped.
    std::size_t maxParticles = 256;
    /// Starts playing each time the emitter becomes enabled on an active object.
    bool playOnEnable = true;
    /// A non-looping emitter stops emitting after `duration` seconds of play.
    bool looping = true;
    float duration = 5.0f;
    /// Start of the emitter's random sequence, taken at its first Play.
    std::uint32_t seed = 1;

    /// Starts emitting; does nothing while already playing.
    void Play();
    /// Stops emitting; live particles run out their lifetime.
    void Stop();
    /// Removes every live particle.
    void Clear() { particles_.clear(); }
    /// From Play until Stop (or until a non-looping emitter's duration has passed).
    bool IsPlaying() const { return playing_; }
    /// Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    const std::vector<Particle>& Particles() const { return particles_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    float Random01();
    void Emit();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float playTime_ = 0.0f;
    float emitCarry_ = 0.0f;
    std::uint32_t rng_ = 0;
};

}  // namespace engine
