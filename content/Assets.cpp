/*
 * Supplies the objective texts, generated tones and materials, and carries the car's body colour
 * between the stored settings and the paint. Apart from Surface, each function that returns a
 * shared pointer builds its object on the first call, keeps it in a function-local static and
 * returns that same object afterwards, so a change made through one pointer shows for every
 * holder. The colour is stored as one packed integer: KeepCarColour writes it, KeptCarColour
 * checks and unpacks it, and WearKeptCarColour puts it on the shared CarPaint material.
 */
#include "content/Assets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/persistence/StoredSettingsKeys.h"

namespace content {

std::shared_ptr<game::ObjectiveStringScriptable> GameplayObjectives() {
    static const std::shared_ptr<game::ObjectiveStringScriptable> objectives = [] {
        auto o = std::make_shared<game::ObjectiveStringScriptable>();
        o->levelObjectives = {
            "Weld the chassis: steer the arm to each glowing point and hold WELD",
            "Welding done! Hook the chassis with the chain lifter and dip it in the primer pool",
            "Primer on! Carry the chassis to the car holder",
            "Fit the left door with the robot arm",
            "Left door on! Fit the right door with the second arm",
            "Right door on! Lift the bonnet into place with the chain lifter",
            "Pick a colour and paint the body",
            "Lift the windscreen into its frame",
            "Windscreen in! Now the front bumper",
            "Front bumper on! Now the back bumper",
            "Fit the front left tyre",
            "Now the back left tyre",
            "Now the front right tyre",
            "Now the back right tyre",
            "Test the engine: fuel, air and exhaust",
            "Drive the car to the finish line",
        };
        return o;
    }();
    return objectives;
}

std::shared_ptr<engine::AudioClip> PoolCue() {
    static const auto clip = engine::AudioClip::Tone("PrimerPool", 1.0f, 110.0f, 0.3f);
    return clip;
}

std::shared_ptr<engine::AudioClip> SuccessCue() {
    static const auto clip = engine::AudioClip::Tone("Success", 0.6f, 880.0f, 0.4f);
    return clip;
}

std::shared_ptr<engine::AudioClip> ArmMotorSound() {
    static const auto clip = engine::AudioClip::Tone("ArmMotor", 1.5f, 70.0f, 0.2f);
    return clip;
}

std::shared_ptr<engine::AudioClip> WeldingSound() {
    static const auto clip = engine::AudioClip::Tone("Welding", 0.8f, 1900.0f, 0.25f);
    return clip;
}

// Makes a new material on each call, even for a name already used; the sharing comes from the
// statics in the functions that call it.
std::shared_ptr<engine::Material> Surface(const char* name, const engine::Vec4& color, float gloss,
                                          float metal) {
    auto m = std::make_shared<engine::Material>(name);
    m->SetColor(color);
    m->SetFloat(engine::Material::kGloss, gloss);
    m->SetFloat(engine::Material::kMetal, metal);
    return m;
}

std::shared_ptr<engine::Material> BareSteel() {
    static const auto m = Surface("BareSteel", {0.78f, 0.8f, 0.83f, 1.0f}, 0.6f, 1.0f);
    return m;
}

std::shared_ptr<engine::Material> MachineOrange() {
    static const auto m = Surface("MachineOrange", {0.95f, 0.45f, 0.08f, 1.0f}, 0.5f);
    return m;
}

std::shared_ptr<engine::Material> FloorConcrete() {
    static const auto m = Surface("FloorConcrete", {0.35f, 0.35f, 0.33f, 1.0f}, 0.15f);
    return m;
}

std::shared_ptr<engine::Material> PrimerBath() {
    static const auto m = Surface("PrimerBath", {0.3f, 0.42f, 0.55f, 0.7f}, 0.9f);
    return m;
}

std::shared_ptr<engine::Material> WeldSpot() {
    static const auto m = [] {
        auto w = Surface("WeldSpot", {0.2f, 0.9f, 1.0f, 1.0f}, 0.8f);
        // Surface sets only the main colour, gloss and metal, so the glow is added inside the
        // initialiser, before anyone can hold the material.
        w->SetColor(engine::Material::kGlow, {0.15f, 0.75f, 0.9f, 1.0f});
        return w;
    }();
    return m;
}

std::shared_ptr<engine::Material> TorchTip() {
    static const auto m = [] {
        auto t = Surface("TorchTip", {1.0f, 0.75f, 0.35f, 1.0f}, 0.6f, 1.0f);
        t->SetColor(engine::Material::kGlow, {1.0f, 0.6f, 0.2f, 1.0f});
        return t;
    }();
    return m;
}

std::shared_ptr<engine::Material> Glass() {
    static const auto m = Surface("Glass", {0.2f, 0.3f, 0.4f, 0.4f}, 0.95f);
    return m;
}
std::shared_ptr<engine::Material> Rubber() {
    static const auto m = Surface("Rubber", {0.07f, 0.07f, 0.08f, 1.0f}, 0.15f);
    return m;
}
std::shared_ptr<engine::Material> Chrome() {
    static const auto m = Surface("Chrome", {0.85f, 0.87f, 0.9f, 1.0f}, 0.7f, 1.0f);
    return m;
}
std::shared_ptr<engine::Material> Trim() {
    static const auto m = Surface("Trim", {0.12f, 0.12f, 0.13f, 1.0f}, 0.4f);
    return m;
}

std::shared_ptr<engine::Material> CarPaint() {
    // Starts in the factory colour; a stored colour shows only once WearKeptCarColour has run.
    static const auto m = Surface("CarPaint", FactoryRed(), 0.85f);
    return m;
}

engine::Vec4 FactoryRed() { return {0.75f, 0.08f, 0.1f, 1.0f}; }

namespace {

// Turns a colour channel into a whole number from 0 to 255, rounding to nearest: 0.75 gives
// 191.25, so 191, and 1.5 is clamped to 1 and gives 255. Not-a-number needs its own test because
// std::clamp would pass it through, and std::lround has no defined result for it.
int Channel(float c) {
    // Not-a-number reads as 0; the rest is clamped to a byte.
    const float v = std::isnan(c) ? 0.0f : std::clamp(c, 0.0f, 1.0f);
    return static_cast<int>(std::lround(v * 255.0f));
}

}  // namespace

std::optional<engine::Vec4> KeptCarColour(engine::StoredSettings& settings) {
    const std::string_view key = game::StoredSettingsKeys::kCarColour;
    // No stored colour is an ordinary case and returns quietly, while a value out of range below
    // is also logged.
    if (!settings.HasKey(key)) return std::nullopt;
    const int packed = settings.GetInt(key);
    // Three bytes fill 24 bits, so a negative number or one above 0xFFFFFF can't have come from
    // KeepCarColour.
    if (packed < 0 || packed > 0xFFFFFF) {
        engine::Log::Error("stored " + std::string(key) + " " + std::to_string(packed) +
                           " is no colour (0 to 16777215): the car keeps its own");
        return std::nullopt;
    }
    // Red sits in the top byte, then green, then blue. For 0xBF141A the shifts give 191, 20 and
    // 26, which become about 0.749, 0.078 and 0.102.
    auto byte = [&](int shift) { return static_cast<float>((packed >> shift) & 0xFF) / 255.0f; };
    return engine::Vec4(byte(16), byte(8), byte(0), 1.0f);
}

void KeepCarColour(engine::StoredSettings& settings, const engine::Vec4& color) {
    // Channel keeps each part within a byte, so the parts can't overlap and the sum passes the
    // range check in KeptCarColour. Alpha is not stored; the colour reads back opaque.
    settings.SetInt(game::StoredSettingsKeys::kCarColour,
                    (Channel(color.r) << 16) | (Channel(color.g) << 8) | Channel(color.b));
}

void WearKeptCarColour(engine::StoredSettings& settings, const engine::Vec4& fallback) {
    // Recolours the one shared paint material, so everything that holds it changes together. The
    // fallback serves both a missing colour and a rejected one.
    CarPaint()->SetColor(KeptCarColour(settings).value_or(fallback));
}

std::shared_ptr<game::CarStateScriptAble> WeldingCarState() {
    static const auto state = [] {
        auto s = std::make_shared<game::CarStateScriptAble>();
        // The list holds the shared bare steel itself, not a copy, so recolouring through this
        // state would alter that material everywhere.
        s->carMaterials = {BareSteel()};
        return s;
    }();
    return state;
}

}  // namespace content
