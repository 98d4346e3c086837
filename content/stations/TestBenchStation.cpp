#include <cstdio>

#include "content/Assets.h"
#include "content/Hall.h"
#include "content/stations/DrivingControls.h"
#include "content/stations/EngineSound.h"
#include "content/stations/FinishedCar.h"
#include "content/stations/Station.h"
#include "content/stations/StationKit.h"
#include "engine/render/AnimationController.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Controls.h"
#include "game/levels/Level6.h"
#include "packages/vehicle/DrivingButton.h"

namespace content::stations {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::Vec4;

// How high the lifter raises the car, and how long it takes.
constexpr float kLift = 1.1f;
constexpr float kLiftSeconds = 2.5f;

// Shows the engine speed of the car on the bench in the RPM view: a needle bar and a number.
class RpmGauge : public engine::Component {
public:
    engine::Ref<vehicle::CarController> car;
    engine::Ref<engine::Slider> bar;
    engine::Ref<engine::TextLabel> readout;

protected:
    void OnUpdate() override {
        const vehicle::CarController* c = car.Get();
        if (c == nullptr) return;
        const float rpm = c->EngineRpm();
        if (engine::Slider* b = bar.Get()) b->SetValueWithoutNotify(rpm);
        if (engine::TextLabel* t = readout.Get()) {
            char text[32];
            std::snprintf(text, sizeof text, "%d RPM", static_cast<int>(rpm + 0.5f));
            t->text = text;
        }
    }
};

// The bench runs the engine with the mixture on the sliders: a richer, airier mix revs it up,
// so the RPM view, the engine sound and the smoke all answer the player's moves.
class BenchThrottle : public engine::Component {
public:
    engine::Ref<vehicle::CarController> car;
    engine::Ref<engine::Slider> fuel;
    engine::Ref<engine::Slider> air;

protected:
    void OnUpdate() override {
        vehicle::CarController* c = car.Get();
        const engine::Slider* f = fuel.Get();
        const engine::Slider* a = air.Get();
        if (c == nullptr || f == nullptr || a == nullptr || !c->canControl) return;
        c->SetThrottle(0.15f + 0.85f * f->NormalizedValue() * a->NormalizedValue());
    }
};

engine::Slider& BenchSlider(engine::Runtime& rt, SceneObject& parent, const char* name,
                            const char* caption, float y) {
    auto& label = AddControl<engine::TextLabel>(rt, parent, (std::string(name) + "Label").c_str(),
                                                {1, 0.5f}, {-330, y + 34}, {240, 30});
    label.text = caption;
    auto& s = AddControl<engine::Slider>(rt, parent, name, {1, 0.5f}, {-200, y}, {300, 36});
    s.SetMin(0.0f);
    s.SetMax(10.0f);
    return s;
}

}  // namespace

game::LevelManager& BuildTestBenchStation(StationSite& site) {
    engine::Runtime& rt = site.rt;
    SceneObject& area = kit::Node(rt, "Area", &site.levelObject, site.origin);
    static const auto steel = kit::Paint("bench steel", Vec4(0.45f, 0.47f, 0.5f, 1.0f));
    static const auto yellow = kit::Paint("bench yellow", Vec4(0.95f, 0.75f, 0.1f, 1.0f));
    static const auto dark = kit::Paint("bench dark", Vec4(0.16f, 0.17f, 0.19f, 1.0f));
    const auto paint = CarPaint();
    // Its car faces +z here: the dressing turned to match. The bench's camera looks at the hall's
    // end wall and the front wall beside it, where the end of the line comes to the bench (down
    // the length of the hall, the view would cost the frame the whole hall's triangles).
    BuildBenchDressing(rt, site.levelObject, site.origin, 180.0f);

    // The lifter: two posts and a platform that rises while "Up" is set.
    SceneObject& lifterObject = kit::Node(rt, "CarLifter", &area, Vec3(0.0f));
    kit::Box(rt, lifterObject, "Base", {0, 0.05f, 0}, {3.2f, 0.1f, 5.2f}, dark);
    kit::Box(rt, lifterObject, "PostL", {-1.8f, 1.2f, 0}, {0.25f, 2.4f, 0.4f}, yellow);
    kit::Box(rt, lifterObject, "PostR", {1.8f, 1.2f, 0}, {0.25f, 2.4f, 0.4f}, yellow);
    SceneObject& platform = kit::Node(rt, "Platform", &lifterObject, {0, 0.2f, 0});
    kit::Box(rt, platform, "ArmL", {-1.1f, 0, 0}, {0.8f, 0.12f, 4.4f}, steel);
    kit::Box(rt, platform, "ArmR", {1.1f, 0, 0}, {0.8f, 0.12f, 4.4f}, steel);
    auto& lifter = lifterObject.AddComponent<engine::AnimationController>();
    lifter.AddBool("Up");
    lifter.AddMotion({.parameter = "Up",
                      .target = &platform,
                      .offset = {0, kLift, 0},
                      .blendSeconds = kLiftSeconds});

    // The finished car on the platform, wheels free: the bench spins them.
    vehicle::CarController& car = BuildFinishedCar(rt, &platform, paint, true, true);
    car.Owner().SetLocalPosition({0, 0.7f, 0});
    auto& engineSound = car.Owner().AddComponent<EngineSound>();
    engineSound.car = &car;
    auto& exhaust = kit::Node(rt, "Exhaust", &car.Owner(), {0.5f, -0.22f, -2.35f}, {-10, 180, 0})
                        .AddComponent<engine::ParticleEmitter>();
    exhaust.startColor = {0.2f, 0.2f, 0.2f, 1.0f};
    exhaust.startSpeed = 1.6f;
    exhaust.startLifetime = 1.8f;
    exhaust.startSize = 0.3f;
    exhaust.emissionRate = 28.0f;
    exhaust.coneAngle = 14.0f;
    exhaust.gravityModifier = -0.04f;
    exhaust.maxParticles = 64;
    exhaust.seed = 55;

    // The props: an exhaust gas analyser on a trolley with its hose to the tailpipe.
    SceneObject& props = kit::Node(rt, "BenchProps", &area, Vec3(0.0f));
    kit::Box(rt, props, "Analyser", {2.6f, 0.8f, -3.0f}, {0.8f, 1.6f, 0.6f}, dark);
    kit::Box(rt, props, "Screen", {2.6f, 1.2f, -2.68f}, {0.6f, 0.4f, 0.04f},
             kit::Paint("analyser screen", Vec4(0.2f, 0.9f, 0.5f, 1.0f)));
    kit::Box(rt, props, "Hose", {1.5f, 0.35f, -2.9f}, {2.2f, 0.08f, 0.08f}, dark, {0, 15, 0});
    props.SetActive(false);

    // The RPM view: the bench camera, the gauge and the mixture controls.
    // From ahead of the car and to its left, above the open bonnet: the engine in its bay, the
    // cabin through the windscreen, the smoke rising behind.
    SceneObject& view = kit::Node(rt, "RpmView", &area, {-4.2f, 4.1f, 4.4f});
    view.LookAt(area.TransformPoint(Vec3(0.4f, 2.4f, 0.0f)));
    auto& camera = view.AddComponent<engine::Camera>();
    camera.fieldOfView = 50.0f;
    auto& gauge = AddControl<engine::Slider>(rt, view, "RpmBar", {0, 1}, {220, -190}, {320, 30});
    gauge.interactable = false;
    gauge.SetMax(car.maxRpm);
    auto& readout =
        AddControl<engine::TextLabel>(rt, view, "RpmText", {0, 1}, {220, -230}, {320, 36});
    engine::Slider& fuel = BenchSlider(rt, view, "FuelSlider", "FUEL", 20);
    engine::Slider& air = BenchSlider(rt, view, "AirSlider", "AIR", -80);
    auto& co2Caption =
        AddControl<engine::TextLabel>(rt, view, "CO2Caption", {1, 0.5f}, {-330, 150}, {240, 30});
    co2Caption.text = "CO2";
    auto& co2 =
        AddControl<engine::TextLabel>(rt, view, "CO2Text", {1, 0.5f}, {-200, 120}, {300, 40});
    co2.fontSize = 32.0f;
    auto& rpm = view.AddComponent<RpmGauge>();
    rpm.car = &car;
    rpm.bar = &gauge;
    rpm.readout = &readout;
    auto& throttle = view.AddComponent<BenchThrottle>();
    throttle.car = &car;
    throttle.fuel = &fuel;
    throttle.air = &air;
    view.SetActive(false);

    auto& level = site.levelObject.AddComponent<game::Level6>();
    level.carState = CarState(site.level);
    level._RPMCamera = &view;
    level.carController = &car;
    level.vehicleControls = &VehicleControls(rt, site.screen);
    level.otherControls = &GameControls(rt, site.screen);
    level.car = site.car.object;
    level.level6Items = &props;
    level.exaustParticles = &exhaust;
    level.fuelSlider = &fuel;
    level.airSlider = &air;
    level._CO2Text = &co2;
    level.lifter = &lifter;
    for (engine::Slider* s : {&fuel, &air}) {
        s->onValueChanged.Add(
            engine::Listener<float>::WithoutArguments(&level, &game::Level6::OnFuelSlider));
    }
    // The sliders run the engine here: the accelerator, which the bench's throttle overrides,
    // would sit over the AIR slider and do nothing.
    StationControls& controls = AddStationControls(site.levelObject, site.screen, nullptr, {});
    controls.idleButtons = {&vehicle::DrivingButton::Find(*level.vehicleControls,
                                                          vehicle::DrivingButton::Kind::Accelerate)};
    return level;
}

}  // namespace content::stations
