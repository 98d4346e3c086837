#include <cstdio>
#include <iterator>
#include <string>

#include "content/Assets.h"
#include "content/stations/DrivingControls.h"
#include "content/stations/Station.h"
#include "content/stations/StationKit.h"
#include "content/stations/StationSounds.h"
#include "engine/audio/Sound.h"
#include "engine/render/AnimationController.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/ColorPicker.h"
#include "game/levels/Level3.h"

namespace content::stations {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::Vec4;

struct PaintArm {
    game::CraneControls* controls = nullptr;
    engine::ParticleEmitter* spray = nullptr;
};

// A paint robot: pedestal, turning base, two links and a bell nozzle that spins while it
// sprays. `at` and `yaw` place it beside the car, facing the panel it paints; `reach` is how far
// its nozzle stands out from the pedestal, `height` how high.
PaintArm BuildPaintArm(engine::Runtime& rt, SceneObject& parent, const std::string& name,
                       const Vec3& at, float yaw, float reach, float height) {
    static const auto white = kit::Paint("paint robot white", Vec4(0.92f, 0.92f, 0.9f, 1.0f));
    static const auto blue = kit::Paint("paint robot blue", Vec4(0.15f, 0.35f, 0.75f, 1.0f));
    static const auto steel = kit::Paint("paint robot steel", Vec4(0.6f, 0.62f, 0.65f, 1.0f));
    PaintArm arm;
    SceneObject& root = kit::Node(rt, name, &parent, at, {0, yaw, 0});
    kit::Box(rt, root, "Pedestal", {0, 0.3f, 0}, {0.8f, 0.6f, 0.8f}, blue);
    SceneObject& base = kit::Node(rt, "Base", &root, {0, 0.6f, 0});
    kit::Cylinder(rt, base, "Turret", {0, 0.2f, 0}, 0.32f, 0.4f, white);
    SceneObject& first = kit::Node(rt, "First", &base, {0, 0.4f, 0});
    const float rise = height - 1.0f;
    kit::Box(rt, first, "FirstLink", {0, rise / 2, 0}, {0.26f, rise, 0.26f}, white);
    SceneObject& second = kit::Node(rt, "Second", &first, {0, rise, 0});
    kit::Box(rt, second, "SecondLink", {0, 0, reach / 2}, {0.2f, 0.2f, reach}, white);
    SceneObject& wrist = kit::Node(rt, "Wrist", &second, {0, 0, reach});
    kit::Box(rt, wrist, "WristBody", Vec3(0.0f), {0.22f, 0.22f, 0.22f}, blue);
    // The bell points down at the panel in front of the arm.
    SceneObject& bell = kit::Node(rt, "Bell", &wrist, {0, -0.2f, 0.05f}, {60, 0, 0});
    kit::Cylinder(rt, bell, "Cup", {0, 0, 0.1f}, 0.09f, 0.16f, steel, {90, 0, 0});

    auto& spray =
        kit::Node(rt, "Spray", &bell, {0, 0, 0.2f}).AddComponent<engine::ParticleEmitter>();
    spray.playOnEnable = false;
    spray.startSpeed = 3.2f;
    spray.startLifetime = 0.35f;
    spray.startSize = 0.07f;
    spray.emissionRate = 160.0f;
    spray.coneAngle = 16.0f;
    spray.maxParticles = 96;
    spray.seed = static_cast<std::uint32_t>(name.size() * 977u + 3u);
    arm.spray = &spray;

    // "paint": the arm leans in and sweeps, the bell spins.
    auto& anim = root.AddComponent<engine::AnimationController>();
    anim.AddBool("paint");
    anim.AddMotion({.parameter = "paint",
                    .target = &second,
                    .offset = {0, -0.15f, 0.2f},
                    .blendSeconds = 0.6f});
    anim.AddMotion(
        {.parameter = "paint", .target = &wrist, .offset = {0.25f, 0, 0}, .blendSeconds = 1.4f});
    anim.AddMotion({.parameter = "paint", .target = &bell, .spin = {0, 0, 720}});

    auto& motor = root.AddComponent<engine::SoundSource>();
    auto& controls = root.AddComponent<game::CraneControls>();
    // The paint arms follow their programme, not the sticks.
    controls.canControl = false;
    auto joint = [](const char* n, SceneObject& node) {
        game::CraneControls::RoboticArm j;
        j.armName = n;
        j.armTransform = &node;
        return j;
    };
    controls.armBase = joint("base", base);
    controls.firstArm = joint("first arm", first);
    controls.secondArm = joint("second arm", second);
    controls.thirdArm = joint("wrist", wrist);
    controls.audioSource = &motor;
    arm.controls = &controls;
    return arm;
}

// Keeps the colour the booth gave the car once the last arm is done, for the stations after
// this one, the mission and later starts.
class ColourKeeper : public engine::Component {
public:
    engine::Ref<game::Level3> level;

protected:
    void OnUpdate() override {
        if (kept_ || level->armCount < static_cast<int>(level->roticArms.size())) return;
        kept_ = true;
        KeepCarColour(GetRuntime().Settings(), level->carPaintMaterial->Color());
    }

private:
    bool kept_ = false;
};

// Names the panel the booth is painting and shows how far along it is, from the level's own
// count of arms and spraying time; once the last arm is done it says so, the bar full.
class PaintProgress : public engine::Component {
public:
    /// The panel each arm paints, in the arms' order.
    static constexpr const char* kPanels[] = {"left door", "bonnet", "right door"};

    engine::Ref<game::Level3> level;
    engine::Ref<engine::TextLabel> label;
    engine::Ref<engine::Slider> bar;

protected:
    void OnUpdate() override {
        const game::Level3* l = level.Get();
        engine::TextLabel* text = label.Get();
        engine::Slider* b = bar.Get();
        if (l == nullptr || text == nullptr || b == nullptr) return;
        const int arms = static_cast<int>(l->roticArms.size());
        const bool done = l->armCount >= arms;
        b->SetValueWithoutNotify(done ? 1.0f : l->paintTime / game::Level3::kArmSeconds);
        // The text changes with the arm only: a frame writes nothing into it otherwise.
        if (l->armCount == shownArm_) return;
        shownArm_ = l->armCount;
        char line[64];
        if (done) {
            std::snprintf(line, sizeof line, "Paint done: %d of %d", arms, arms);
        } else if (l->armCount >= 0 && l->armCount < static_cast<int>(std::size(kPanels))) {
            std::snprintf(line, sizeof line, "Painting the %s: %d of %d", kPanels[l->armCount],
                          l->armCount + 1, arms);
        } else {
            std::snprintf(line, sizeof line, "Painting: %d of %d", l->armCount + 1, arms);
        }
        text->text = line;
    }

private:
    int shownArm_ = -1;
};

}  // namespace

game::LevelManager& BuildPaintStation(StationSite& site) {
    engine::Runtime& rt = site.rt;
    SceneObject& area = kit::Node(rt, "Area", &site.levelObject, site.origin);
    static const auto booth = kit::Paint("paint booth", Vec4(0.82f, 0.84f, 0.86f, 1.0f));
    static const auto grate = kit::Paint("booth grate", Vec4(0.3f, 0.32f, 0.35f, 1.0f));

    // The booth: a grated floor under an open frame with its extraction hood, so that the
    // camera behind each arm sees the car.
    SceneObject& room = kit::Node(rt, "PaintBooth", &area, Vec3(0.0f));
    kit::Box(rt, room, "Grate", {0, 0.02f, 0}, {7.0f, 0.04f, 8.0f}, grate);
    for (float x : {-3.5f, 3.5f}) {
        for (float z : {-3.9f, 3.9f})
            kit::Box(rt, room, "Post", {x, 2.0f, z}, {0.15f, 4.0f, 0.15f}, booth);
        kit::Box(rt, room, "Beam", {x, 4.0f, 0}, {0.15f, 0.15f, 7.95f}, booth);
    }
    kit::Box(rt, room, "Hood", {0, 4.1f, 0}, {7.1f, 0.1f, 7.9f},
             kit::Paint("booth hood", Vec4(0.82f, 0.84f, 0.86f, 0.35f)));

    SceneObject& carPoint = kit::Node(rt, "CarInitPoint", &area, {0, 0, 0});

    // Arm 0 paints the left door, arm 1 the bonnet, arm 2 the right door.
    const PaintArm arms[] = {
        BuildPaintArm(rt, area, "PaintArmLeft", {-2.6f, 0, 0.2f}, 90, 1.45f, 2.1f),
        BuildPaintArm(rt, area, "PaintArmFront", {0, 0, 3.4f}, 180, 1.6f, 2.3f),
        BuildPaintArm(rt, area, "PaintArmRight", {2.6f, 0, 0.2f}, -90, 1.45f, 2.1f),
    };

    auto& audio = kit::Node(rt, "SprayAudio", &area, {0, 1, 0}).AddComponent<engine::SoundSource>();
    audio.clip = SprayHiss();
    audio.loop = true;
    audio.volume = 0.7f;

    engine::SceneObject& canvas = *site.screen.objective->Owner().Parent();
    auto& picker = AddControl<engine::ColorPicker>(rt, canvas, "ColorPicker", {0, 0.5f}, {150, 40},
                                                   {240, 240});
    picker.Owner().SetActive(false);

    auto& level = site.levelObject.AddComponent<game::Level3>();
    level.carState = CarState(site.level);
    level.carInitPoint = &carPoint;
    level.paintButton = &site.screen.paintButton->Owner();
    level.car = site.car.controller;
    level.carPaintMaterial = CarPaint();
    site.levelObject.AddComponent<ColourKeeper>().level = &level;

    // At the foot of the screen while the booth works: which panel, and how far along.
    auto& progressPanel = AddControl<engine::PanelGroup>(rt, site.levelObject, "PaintProgress",
                                                         {0.5f, 0.0f}, {0, 0}, {440, 110});
    progressPanel.blocksInput = false;
    auto& progressLabel = AddControl<engine::TextLabel>(rt, progressPanel.Owner(), "Label",
                                                        {0.5f, 0.0f}, {0, 90}, {430, 40});
    progressLabel.fontSize = 26.0f;
    // Room for the longest line, so that a frame that writes the next one allocates nothing.
    progressLabel.text.reserve(64);
    auto& progressBar = AddControl<engine::Slider>(rt, progressPanel.Owner(), "Bar",
                                                   {0.5f, 0.0f}, {0, 50}, {400, 26});
    progressBar.interactable = false;
    progressBar.SetMin(0.0f);
    progressBar.SetMax(1.0f);
    progressBar.SetValueWithoutNotify(0.0f);
    auto& progress = site.levelObject.AddComponent<PaintProgress>();
    progress.level = &level;
    progress.label = &progressLabel;
    progress.bar = &progressBar;
    level.colorPicker = &picker;
    level.paintAudio = &audio;
    for (const PaintArm& a : arms) {
        level.roticArms.emplace_back(a.controls);
        level.particles.emplace_back(a.spray);
    }
    picker.onColorChanged.Add(
        engine::Listener<const Vec4&>::WithoutArguments(&level, &game::Level3::OnColorSelect));
    // The paint arms follow their programme: the player's controls here are PAINT and the
    // picker, until the last arm is done.
    StationControls& controls =
        AddStationControls(site.levelObject, site.screen, site.manager.gpItems.camera.Get(), {});
    controls.paint = &level;
    controls.paintControls = {&site.screen.paintButton->Owner(), &picker.Owner()};
    return level;
}

}  // namespace content::stations
