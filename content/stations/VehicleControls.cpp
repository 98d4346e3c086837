#include "content/stations/DrivingControls.h"
#include "packages/vehicle/DrivingButton.h"

namespace content::stations {

void GameControlsGroup::OnDisable() {
    for (const auto& c : controls) {
        if (engine::SceneObject* o = c.Get()) o->SetActive(false);
    }
}

engine::SceneObject& VehicleControls(engine::Runtime& rt, const GameplayScreen& screen) {
    engine::SceneObject& canvas = *screen.objective->Owner().Parent();
    if (engine::SceneObject* built = canvas.FindChild("VehicleControls")) return *built;
    auto& panel = AddControl<engine::PanelGroup>(rt, canvas, "VehicleControls", {0.5f, 0.0f},
                                                 {0, 120}, {1280, 240});
    // Across the whole window, so the steering buttons and the pedals keep to their corners.
    panel.spansWidth = true;
    using Kind = vehicle::DrivingButton::Kind;
    struct Place {
        const char* name;
        Kind kind;
        engine::Vec2 anchor;
        engine::Vec2 offset;
    };
    // The pedals stand above the medium rectangle's corner (kCornerAd), which shows over the
    // screen until a dialog or screen hides it, level with the action buttons of the other
    // stations; the steering buttons keep the free corner on the left.
    const float pedals = 330.0f - 240.0f;
    for (const Place& p : {Place{"SteerLeft", Kind::SteerLeft, {0, 0.5f}, {110, 0}},
                           Place{"SteerRight", Kind::SteerRight, {0, 0.5f}, {270, 0}},
                           Place{"Brake", Kind::Brake, {1, 0.5f}, {-280, pedals}},
                           Place{"Accelerate", Kind::Accelerate, {1, 0.5f}, {-120, pedals}}}) {
        auto& b = AddControl<vehicle::DrivingButton>(rt, panel.Owner(), p.name, p.anchor, p.offset,
                                                     {140, 140});
        b.SetKind(p.kind);
        // The accelerator is always there; the stations show the others when they need them.
        b.SetImageEnabled(p.kind == Kind::Accelerate);
    }
    panel.Owner().SetActive(false);
    return panel.Owner();
}

engine::SceneObject& GameControls(engine::Runtime& rt, const GameplayScreen& screen) {
    engine::SceneObject& canvas = *screen.objective->Owner().Parent();
    if (engine::SceneObject* built = canvas.FindChild("GameControls")) return *built;
    engine::SceneObject& o = rt.CreateObject("GameControls", &canvas);
    auto& group = o.AddComponent<GameControlsGroup>();
    // The orbit drag area too: the driving stations hide the orbit camera.
    for (engine::SceneObject* c :
         {screen.weldButton, &screen.paintButton->Owner(), &screen.controlsToggle->Owner(),
          &screen.armControls->Owner(), &screen.lifterControls->Owner(),
          &screen.orbitDrag->Owner()}) {
        group.controls.emplace_back(c);
    }
    return o;
}

}  // namespace content::stations
