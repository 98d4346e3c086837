#include "content/Assets.h"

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

std::shared_ptr<game::CarStateScriptAble> WeldingCarState() {
    static const auto state = [] {
        auto s = std::make_shared<game::CarStateScriptAble>();
        s->carMaterials = {BareSteel()};
        return s;
    }();
    return state;
}

}  // namespace content
