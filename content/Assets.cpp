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

}  // namespace content
