/*
 * Simulates particles frame by frame: OnUpdate moves and ages the live ones, drops the expired,
 * then turns elapsed time into births through Emit. Stop ends only the births, while disabling
 * also clears what is alive. Random01 advances rng_, which keeps running across later plays.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/Runtime.h"

namespace engine {

void ParticleEmitter::Play() {
    if (playing_) return;
    playing_ = true;
    playTime_ = 0.0f;
    emitCarry_ = 0.0f;
    // Zero marks an unseeded generator, and xorshift could never leave it, so a zero seed becomes
    // 1.
    if (rng_ == 0) rng_ = seed == 0 ? 1u : seed;
    particles_.reserve(maxParticles);
}

void ParticleEmitter::Stop() {
    playing_ = false;
}

void ParticleEmitter::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleEmitter::OnDisable() {
    // An emitter on a hidden object shows nothing and starts afresh when shown again.
    Stop();
    Clear();
}

float ParticleEmitter::Random01() {
    // xorshift32: small, fast and the same on every platform.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and cannot round up to 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::Emit() {
    if (particles_.size() >= maxParticles) return;
    const float pi = std::numbers::pi_v<float>;
    // At 90 degrees cosMax is about 0, so cosTheta covers 0 to 1: half a sphere.
    const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    // Uniform over the spherical cap of the cone.
    const float cosTheta = 1.0f - Random01() * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = 2.0f * pi * Random01();
    const Vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    Particle p;
    p.position = Owner().Position();
    p.velocity = Owner().Rotation() * local * startSpeed;
    p.color = startColor;
    p.size = startSize;
    p.lifetime = startLifetime;
    particles_.push_back(p);
}

void ParticleEmitter::OnUpdate() {
    const float dt = GetRuntime().DeltaTime();
    const Vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    playTime_ += dt;
    // The fraction carries over: at 30 per second and 0.05 s frames, 1.5 gives one birth, then 0.5
    // + 1.5 gives two. Births skipped at the limit are still spent, so no burst follows.
    emitCarry_ += emissionRate * dt;
    while (emitCarry_ >= 1.0f) {
        emitCarry_ -= 1.0f;
        Emit();
    }
    if (!looping && playTime_ >= duration) playing_ = false;
}

}  // namespace engine
