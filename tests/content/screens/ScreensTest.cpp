// What each screen shows a player, tried as a player tries it: through the screen's hit test
// (engine::ControlAt) and pointer presses, drags and releases at screen positions
// (engine::ScreenPointer), on the real scenes of the build order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bot/Autoplay.h"
#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/FrontEndScenes.h"
#include "content/GamePlayScene.h"
#include "content/GameplayScreen.h"
#include "content/LevelDialogs.h"
#include "content/MissionScene.h"
#include "content/WeldingStationScene.h"
#include "content/stations/Station.h"
#include "engine/input/VirtualInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LinkLabel.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/headless/InputScript.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/WeldingParts.h"
#include "game/flow/MainMenu.h"
#include "game/levels/Level3.h"
#include "game/levels/Level4.h"
#include "game/levels/Level6.h"
#include "game/levels/Level7.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "packages/adsdk/AdOverlay.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;


// --- what the screen offers a player -----------------------------------------------------------

// Whether a control of this kind would do something when touched, by its own flags.
bool TakesTouches(const engine::UIControl& c) {
    if (const auto* b = dynamic_cast<const engine::Button*>(&c)) return b->interactable;
    if (const auto* s = dynamic_cast<const engine::Slider*>(&c)) return s->interactable;
    if (const auto* p = dynamic_cast<const engine::ColorPicker*>(&c)) return p->interactable;
    return dynamic_cast<const engine::InputButton*>(&c) != nullptr ||
           dynamic_cast<const engine::Joystick*>(&c) != nullptr ||
           dynamic_cast<const engine::DragSurface*>(&c) != nullptr ||
           dynamic_cast<const engine::LinkLabel*>(&c) != nullptr;
}

bool InAdOverlay(const SceneObject& o) {
    const SceneObject* root = &o;
    while (root->Parent() != nullptr) root = root->Parent();
    return root->Name() == adsdk::kOverlayName;
}

bool Drawn(const engine::UIControl& c) {
    return c.IsActiveAndEnabled() && c.Shown() && engine::UiLayout::GroupAlpha(c.Owner()) * c.color.a > 0.0f;
}

// A control of the game's screen that a player can touch now.
struct Touchable {
    engine::UIControl* control = nullptr;
    std::string path;
    engine::PixelRect rect;
};

std::string Describe(const engine::PixelRect& r) {
    std::ostringstream s;
    s << "(" << r.min.x << "," << r.min.y << ")-(" << r.max.x << "," << r.max.y << ")";
    return s.str();
}

// Intersect with some area: rectangles that only share an edge do not.
bool Overlap(const engine::PixelRect& a, const engine::PixelRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Every control of the scene (not the ads) that is drawn, takes the pointer by its own flags
// and its panels', and is what a press reaches at its centre or at one of four points around
// it. A control under a dialog's backdrop, a full-screen ad or any other picture is not
// touchable; one that another touchable control partly covers still is (an overlap, which the
// checks report). With `underAds`, a banner or full-screen ad over a control does not count:
// what the screen would offer without them.
std::vector<Touchable> TouchableControls(engine::Runtime& rt, const engine::UiLayout& layout,
                                         bool underAds = false) {
    std::vector<engine::UIControl*> candidates;
    for (engine::UIControl* c : rt.FindComponents<engine::UIControl>()) {
        if (!Drawn(*c) || !TakesTouches(*c) || InAdOverlay(c->Owner())) continue;
        if (engine::UiEvents::Reachable(c->Owner()) != engine::UiResult::Done) continue;
        candidates.push_back(c);
    }
    std::vector<Touchable> out;
    for (engine::UIControl* c : candidates) {
        const engine::PixelRect r = layout.RectOf(*c);
        bool reached = false;
        for (Vec2 f : {Vec2(0, 0), Vec2(-0.3f, -0.3f), Vec2(0.3f, -0.3f), Vec2(-0.3f, 0.3f),
                       Vec2(0.3f, 0.3f)}) {
            const engine::UIControl* top = engine::ControlAt(rt, layout, r.Center() + f * r.Size());
            reached = reached || top == c || (underAds && top != nullptr && InAdOverlay(top->Owner()));
        }
        if (reached) out.push_back({c, c->Owner().Path(), r});
    }
    std::sort(out.begin(), out.end(),
              [](const Touchable& a, const Touchable& b) { return a.path < b.path; });
    return out;
}

std::string Names(const std::vector<Touchable>& shown) {
    std::string s;
    for (const Touchable& t : shown) s += (s.empty() ? "" : " ") + t.path;
    return s;
}

bool IsArea(const Touchable& t) { return dynamic_cast<engine::DragSurface*>(t.control) != nullptr; }

// Text the screen shows now: every drawn label with text, not under a picture drawn over it.
std::vector<Touchable> ShownTexts(engine::Runtime& rt, const engine::UiLayout& layout) {
    std::vector<Touchable> out;
    for (engine::TextLabel* l : rt.FindComponents<engine::TextLabel>()) {
        if (!Drawn(*l) || l->text.empty() || InAdOverlay(l->Owner())) continue;
        out.push_back({l, l->Owner().Path(), layout.RectOf(*l)});
    }
    return out;
}

// The banners shown now, as the ad overlay lays them out.
std::vector<Touchable> ShownBanners(engine::Runtime& rt, const engine::UiLayout& layout) {
    std::vector<Touchable> out;
    for (adsdk::AdView* v : rt.FindComponents<adsdk::AdView>()) {
        if (v->fullScreen || !v->IsActiveAndEnabled()) continue;
        out.push_back({v, v->Owner().Path(), layout.RectOf(*v)});
    }
    return out;
}

std::string ScriptPath(const std::string& name) {
    return std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/" + name;
}

class Screens : public testing_support::SceneFixture {
protected:
    void LoadGamePlay(int level) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
    }
    SceneObject& At(const std::string& path) {
        SceneObject* o = Rt().FindPath(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& Control(const std::string& path) {
        T* c = At(path).GetComponent<T>();
        if (c == nullptr) throw std::runtime_error("no such control at " + path);
        return *c;
    }
    // What a press at the centre of `control` reaches.
    engine::UIControl* ReachedAtCentre(const engine::UIControl& control) {
        return engine::ControlAt(Rt(), layout, layout.RectOf(control).Center());
    }
    // Presses the stick at its centre, pushes it to `value` (each axis -1..1) and holds it
    // there for `frames` frames, then lets go.
    void PushStick(const engine::Joystick& stick, Vec2 value, int frames) {
        const engine::PixelRect r = layout.RectOf(stick);
        const Vec2 to = r.Center() + value * engine::ScreenPointer::StickTravel(r);
        pointer.Down(Rt(), layout, engine::ScreenPointer::kMouse, r.Center());
        pointer.Move(Rt(), layout, engine::ScreenPointer::kMouse, to);
        Frames(frames);
        pointer.Up(Rt(), layout, engine::ScreenPointer::kMouse, to);
        Frames(1);
    }

    // --- a walk through a scene's phases ------------------------------------------------------

    // Plays the loaded scene with the direct bot until `done` says so or `frames` have run, and
    // calls `check` with what the screen offers each time that changes and then stays the same
    // for a few frames (a phase), the first from the scene's start. Returns the phases seen.
    std::vector<std::string> Walk(int frames, const std::function<bool()>& done,
                                  const std::function<void(const std::vector<Touchable>&)>& check) {
        constexpr int kSettle = 6;
        std::vector<std::string> phases;
        std::string last, candidate;
        int steady = 0;
        for (int f = 0; f < frames && !done(); ++f) {
            const std::vector<Touchable> shown = TouchableControls(Rt(), layout);
            // A hand-over from machine to machine (arm to arm, paint arm to paint arm) is a new
            // phase too, even when the screen's controls stay the same.
            std::string names = Names(shown) + " |";
            for (game::CraneControls* arm : InControl<game::CraneControls>())
                names += " " + arm->Owner().Path();
            for (game::CraneLifterScript* l : InControl<game::CraneLifterScript>())
                names += " " + l->Owner().Path();
            for (game::Level3* paint : Rt().FindComponents<game::Level3>())
                names += " paint arm " + std::to_string(paint->armCount);
            steady = names == candidate ? steady + 1 : 0;
            candidate = names;
            if (steady == kSettle && (phases.empty() || names != last)) {
                last = names;
                phases.push_back(names);
                check(shown);
                if (HasFailure()) return phases;
            }
            bot.BeforeFrame(Rt());
            Rt().Frame(1.0f / 60.0f);
        }
        return phases;
    }

    void ExpectNoOverlaps(const std::vector<Touchable>& shown) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                if (IsArea(shown[i]) || IsArea(shown[j])) continue;
                EXPECT_FALSE(Overlap(shown[i].rect, shown[j].rect))
                    << shown[i].path << " " << Describe(shown[i].rect) << " overlaps "
                    << shown[j].path << " " << Describe(shown[j].rect);
            }
        }
    }

    // Whether play is open to the controls: no dialog, panel or full-screen ad over the level.
    bool Playing() {
        if (Rt().TimeScale() <= 0.0f) return false;
        if (SceneObject* d = Rt().FindPath("Dialogs")) {
            for (const SceneObject* c : d->Children())
                if (c->ActiveSelf()) return false;
        }
        for (adsdk::AdView* v : Rt().FindComponents<adsdk::AdView>())
            if (v->fullScreen && v->IsActiveAndEnabled()) return false;
        // The mission's screen: its in-game panel gives way to the other panels.
        if (SceneObject* game = Rt().FindPath("Canvas/GamePanel")) return game->ActiveSelf();
        return true;
    }

    // --- what acts now -------------------------------------------------------------------------

    // The machines the player drives now: the station's arms and lifters with control (at the
    // gameplay scene, those of the station playing, below its level object or brought to its
    // area: the first arm stays at station 0 when a later station plays).
    template <class T>
    std::vector<T*> InControl() {
        std::vector<T*> out;
        const game::GamePlayManager* m = game::GamePlayManager::Instance();
        const bool gameplay = m != nullptr && Rt().FindPath("Levels/Welding") != nullptr &&
                              Rt().FindPath("Levels/Fitting") != nullptr;
        for (T* machine : Rt().FindComponents<T>()) {
            if (!machine->canControl) continue;
            if (gameplay) {
                const SceneObject& level =
                    m->levelManager[static_cast<std::size_t>(m->levelIndex)]->Owner();
                bool below = false;
                for (const SceneObject* o = &machine->Owner(); o != nullptr; o = o->Parent())
                    below = below || o == &level;
                const Vec3 origin = content::stations::StationOrigin(m->levelIndex);
                if (!below && glm::distance(machine->Owner().Position(), origin) >
                                  0.5f * content::stations::kStationSpacing)
                    continue;
            }
            out.push_back(machine);
        }
        return out;
    }

    // Checks that whatever acts now is on the screen: a stick for every axis a machine in
    // control reads, PAINT while a paint arm is left, WELD while the torch is on a weld point,
    // the sliders at the test bench, the four driving buttons on the drive, the orbit drag area
    // while the camera turns, and PAUSE.
    void ExpectWhatActsIsShown(const std::vector<Touchable>& shown) {
        std::set<std::string> axesShown, buttonsShown;
        bool dragShown = false, pickerShown = false, pauseShown = false;
        std::set<const engine::Slider*> slidersShown;
        for (const Touchable& t : shown) {
            if (auto* j = dynamic_cast<engine::Joystick*>(t.control)) {
                axesShown.insert(j->horizontalAxis);
                axesShown.insert(j->verticalAxis);
            } else if (auto* b = dynamic_cast<engine::InputButton*>(t.control)) {
                buttonsShown.insert(b->buttonName);
            } else if (dynamic_cast<engine::DragSurface*>(t.control) != nullptr) {
                dragShown = true;
            } else if (dynamic_cast<engine::ColorPicker*>(t.control) != nullptr) {
                pickerShown = true;
            } else if (auto* s = dynamic_cast<engine::Slider*>(t.control)) {
                slidersShown.insert(s);
            } else if (auto* b = dynamic_cast<engine::Button*>(t.control)) {
                pauseShown = pauseShown || b->label == "PAUSE";
            }
        }
        for (game::CraneControls* arm : InControl<game::CraneControls>()) {
            for (const auto* joint : {&arm->armBase, &arm->firstArm, &arm->secondArm, &arm->thirdArm}) {
                if (joint->armMovementAxisName.empty()) continue;
                EXPECT_TRUE(axesShown.count(joint->armMovementAxisName))
                    << arm->Owner().Path() << " reads " << joint->armMovementAxisName
                    << " and no stick on the screen feeds it";
            }
        }
        for (game::CraneLifterScript* lifter : InControl<game::CraneLifterScript>()) {
            for (const char* axis : {"Horizontal", "Vertical", "Horizontal1", "Vertical1"}) {
                EXPECT_TRUE(axesShown.count(axis))
                    << lifter->Owner().Path() << " reads " << axis << " and no stick feeds it";
            }
        }
        for (game::Level3* paint : Rt().FindComponents<game::Level3>()) {
            if (static_cast<std::size_t>(paint->armCount) >= paint->roticArms.size()) continue;
            EXPECT_TRUE(buttonsShown.count("Fire2")) << "a paint arm is left and PAINT is not shown";
            EXPECT_TRUE(pickerShown) << "a paint arm is left and the colour picker is not shown";
        }
        for (game::RobotTriggerScript* head : Rt().FindComponents<game::RobotTriggerScript>()) {
            for (game::WeldingParts* point : Rt().FindComponents<game::WeldingParts>()) {
                if (glm::distance(point->Owner().Position(), head->Owner().Position()) < 0.1f) {
                    EXPECT_TRUE(buttonsShown.count("Fire1"))
                        << "the torch is on " << point->Owner().Path() << " and WELD is not shown";
                }
            }
        }
        for (game::Level6* bench : Rt().FindComponents<game::Level6>()) {
            EXPECT_TRUE(slidersShown.count(bench->fuelSlider.Get())) << "FUEL is not shown";
            EXPECT_TRUE(slidersShown.count(bench->airSlider.Get())) << "AIR is not shown";
        }
        for (game::Level7* drive : Rt().FindComponents<game::Level7>()) {
            if (drive->isGameOver) continue;
            for (std::string_view b : {vehicle::kSteerLeftButton, vehicle::kSteerRightButton,
                                       vehicle::kBrakeButton, vehicle::kAccelerateButton}) {
                EXPECT_TRUE(buttonsShown.count(std::string(b))) << b << " is not shown";
            }
        }
        for (game::MouseOrbitScript* orbit : Rt().FindComponents<game::MouseOrbitScript>()) {
            if (orbit->canRotate) EXPECT_TRUE(dragShown) << "the camera turns and no area drags it";
        }
        EXPECT_TRUE(pauseShown) << "PAUSE is not shown";
    }

    // --- what a touch does ---------------------------------------------------------------------

    // What the player's touches can change, read from the game: the poses of the machines in
    // control, the weld timers, the paint, the car's driving inputs, the sliders, the picker, the
    // arm panel, the orbit camera and the time scale.
    std::vector<float> Effects() {
        std::vector<float> e;
        auto put = [&e](const Vec3& v) { e.insert(e.end(), {v.x, v.y, v.z}); };
        for (game::CraneControls* arm : InControl<game::CraneControls>()) {
            for (const auto* j : {&arm->armBase, &arm->firstArm, &arm->secondArm, &arm->thirdArm})
                if (SceneObject* o = j->armTransform.Get()) put(o->LocalEulerAngles());
        }
        for (game::CraneLifterScript* l : InControl<game::CraneLifterScript>()) {
            put(l->Owner().Position());
            put(l->Owner().EulerAngles());
        }
        for (game::WeldingParts* w : Rt().FindComponents<game::WeldingParts>())
            if (engine::Slider* s = w->weldingTimeSlider.Get()) e.push_back(s->Value());
        for (game::Level3* p : Rt().FindComponents<game::Level3>())
            e.insert(e.end(), {p->paintTime, static_cast<float>(p->armCount)});
        for (vehicle::CarController* c : Rt().FindComponents<vehicle::CarController>())
            e.insert(e.end(), {c->Steering(), c->Throttle(), c->Brake()});
        for (engine::Slider* s : Rt().FindComponents<engine::Slider>())
            if (s->interactable) e.push_back(s->Value());
        for (engine::ColorPicker* p : Rt().FindComponents<engine::ColorPicker>()) {
            const engine::Vec4 c = p->Color();
            e.insert(e.end(), {c.x, c.y, c.z});
        }
        for (engine::PanelGroup* g : Rt().FindComponents<engine::PanelGroup>()) e.push_back(g->alpha);
        for (game::MouseOrbitScript* o : Rt().FindComponents<game::MouseOrbitScript>())
            e.insert(e.end(), {o->x, o->y});
        e.push_back(Rt().TimeScale());
        return e;
    }
    static bool Differ(const std::vector<float>& a, const std::vector<float>& b) {
        if (a.size() != b.size()) return true;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > 1e-4f) return true;
        return false;
    }

    void Press(Vec2 at) { pointer.Down(Rt(), layout, engine::ScreenPointer::kMouse, at); }
    void Release(Vec2 at) { pointer.Up(Rt(), layout, engine::ScreenPointer::kMouse, at); }
    void Click(const engine::UIControl& c) {
        const Vec2 at = layout.RectOf(c).Center();
        Press(at);
        Release(at);
        Frames(1);
    }
    engine::Button* ShownButton(const std::string& label) {
        for (const Touchable& t : TouchableControls(Rt(), layout)) {
            auto* b = dynamic_cast<engine::Button*>(t.control);
            if (b != nullptr && b->label == label) return b;
        }
        return nullptr;
    }

    // Touches `t` as a player would and says whether anything the game does changed; puts back
    // what it can (a stick pushed one way is pushed back, a toggle clicked twice, a pause
    // resumed) so that the bot can go on.
    bool Acts(const Touchable& t) {
        const Vec2 centre = t.rect.Center();
        if (auto* stick = dynamic_cast<engine::Joystick*>(t.control)) {
            // Each of its axes must move something, one way or the other.
            for (Vec2 axis : {Vec2(1, 0), Vec2(0, 1)}) {
                bool moved = false;
                for (float sign : {1.0f, -1.0f}) {
                    const std::vector<float> before = Effects();
                    PushStick(*stick, axis * sign, 8);
                    if (Differ(before, Effects())) {
                        PushStick(*stick, -axis * sign, 8);
                        moved = true;
                        break;
                    }
                }
                if (!moved) return false;
            }
            return true;
        }
        const std::vector<float> before = Effects();
        if (dynamic_cast<engine::InputButton*>(t.control) != nullptr) {
            Press(centre);
            Frames(10);
            const bool changed = Differ(before, Effects());
            Release(centre);
            Frames(1);
            return changed;
        }
        if (auto* button = dynamic_cast<engine::Button*>(t.control)) {
            Click(*button);
            const bool changed = Differ(before, Effects());
            if (button->label == "PAUSE") {
                // Game time stops under the pause dialog; RESUME brings it back.
                engine::Button* resume = ShownButton("RESUME");
                EXPECT_NE(resume, nullptr) << "the pause dialog offers no RESUME";
                if (resume != nullptr) Click(*resume);
                EXPECT_GT(Rt().TimeScale(), 0.0f) << "RESUME did not resume";
            } else if (changed) {
                Click(*button);  // a toggle goes back
            }
            return changed;
        }
        if (auto* slider = dynamic_cast<engine::Slider*>(t.control)) {
            const float t0 = slider->NormalizedValue() < 0.5f ? 0.8f : 0.2f;
            const Vec2 at{t.rect.min.x + t0 * t.rect.Size().x, centre.y};
            Press(at);
            Release(at);
            Frames(1);
            return Differ(before, Effects());
        }
        if (dynamic_cast<engine::ColorPicker*>(t.control) != nullptr) {
            for (Vec2 at : {t.rect.min + t.rect.Size() * 0.25f, t.rect.min + t.rect.Size() * 0.75f}) {
                Press(at);
                Release(at);
                Frames(1);
                if (Differ(before, Effects())) return true;
            }
            return false;
        }
        if (dynamic_cast<engine::DragSurface*>(t.control) != nullptr) return DragTurnsTheCamera(t);
        ADD_FAILURE() << "no way to try " << t.path;
        return false;
    }

    // Where a press reaches the drag area itself (not a control over it).
    bool FreeSpotOn(const Touchable& area, Vec2* at) {
        for (float y = 0.9f; y > 0.05f; y -= 0.05f) {
            for (float x = 0.5f; x < 0.95f; x += 0.1f) {
                const Vec2 p = area.rect.min + area.rect.Size() * Vec2(x, y);
                if (engine::ControlAt(Rt(), layout, p) == area.control) {
                    *at = p;
                    return true;
                }
            }
        }
        return false;
    }
    // One frame of a drag by `delta` pixels; the window feeds the pointer's movement to the
    // pointer axes the same way.
    void DragBy(Vec2& at, Vec2 delta) {
        at += delta;
        Rt().Input().SetAxis(engine::VirtualInput::kPointerX, delta.x * engine::VirtualInput::kPointerAxisPerPixel);
        Rt().Input().SetAxis(engine::VirtualInput::kPointerY, delta.y * engine::VirtualInput::kPointerAxisPerPixel);
        pointer.Move(Rt(), layout, engine::ScreenPointer::kMouse, at);
        Frames(1);
        Rt().Input().SetAxis(engine::VirtualInput::kPointerX, 0.0f);
        Rt().Input().SetAxis(engine::VirtualInput::kPointerY, 0.0f);
    }

    // A drag on the orbit area turns the camera; dragged as low as it goes, the camera stays
    // above the floor.
    bool DragTurnsTheCamera(const Touchable& area) {
        Vec2 at;
        if (!FreeSpotOn(area, &at)) {
            ADD_FAILURE() << "no free spot on " << area.path;
            return false;
        }
        game::MouseOrbitScript* orbit = nullptr;
        for (game::MouseOrbitScript* o : Rt().FindComponents<game::MouseOrbitScript>())
            if (o->eventTrigger.Get() == area.control) orbit = o;
        if (orbit == nullptr) return false;
        const float yaw = orbit->x;
        Press(at);
        DragBy(at, {40, 0});
        const bool turned = std::abs(orbit->x - yaw) > 1.0f;
        DragBy(at, {0, 400});  // pointer up: the camera goes down to its lowest pitch
        if (turned) {
            EXPECT_FLOAT_EQ(orbit->y, orbit->yMinLimit);
            ExpectAboveTheFloor(*orbit);
        }
        DragBy(at, {0, -(30.0f - orbit->yMinLimit) / (orbit->ySpeed * 0.02f * 0.1f)});
        Release(at);
        Frames(1);
        return turned;
    }

    void ExpectAboveTheFloor(const game::MouseOrbitScript& orbit) {
        const auto* camera = orbit.Owner().GetComponent<engine::Camera>();
        const float clearance = camera != nullptr ? camera->nearClip : 0.3f;
        EXPECT_GT(orbit.Owner().Position().y, clearance)
            << "at pitch " << orbit.y << " the camera is at " << orbit.Owner().Position().y
            << ", under or in the floor, orbiting " << orbit.target->Path();
    }

    // Each control shown acts, tried one at a time with the bot's own presses let go first and
    // pressed again after.
    void ExpectEachShownControlActs(const std::vector<Touchable>& shown) {
        std::vector<std::string> held;
        for (engine::InputButton* b : Rt().FindComponents<engine::InputButton>()) {
            if (b->Pressed()) {
                held.push_back(b->Owner().Path());
                engine::UiEvents::Press(Rt(), held.back(), false);
            }
        }
        for (const char* axis : {"ArmBase", "FirstArm", "SecondArm", "ThirdArm", "Horizontal",
                                 "Vertical", "Horizontal1", "Vertical1"})
            Rt().Input().SetAxis(axis, 0.0f);
        Frames(1);
        for (const Touchable& t : shown) {
            if (engine::ControlAt(Rt(), layout, t.rect.Center()) != t.control) continue;  // gone
            EXPECT_TRUE(Acts(t)) << t.path << " is shown and does nothing";
        }
        for (const std::string& path : held) engine::UiEvents::Press(Rt(), path, true);
    }

    bot::Autoplay bot;
    const engine::UiLayout layout{engine::UiLayout::kReferenceSize};
    engine::ScreenPointer pointer;
};

// --- the lifter's sticks at the windscreen-and-bumpers and tyre stations ---------------------

TEST_F(Screens, AtThePartsStationsTheLifterSticksShowAndDriveTheLifterAndTheArmSticksAreGone) {
    for (int level : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Restart();
        LoadGamePlay(level);
        Frames(2);
        auto* station = dynamic_cast<game::Level4*>(
            game::GamePlayManager::Instance()->levelManager[static_cast<std::size_t>(level)].Get());
        ASSERT_NE(station, nullptr);
        SceneObject& lifter = *station->chainLifter;

        for (const char* arm :
             {"Canvas/RoboticArmControls/LeftStick", "Canvas/RoboticArmControls/RightStick"}) {
            auto& stick = Control<engine::Joystick>(arm);
            EXPECT_NE(ReachedAtCentre(stick), &stick) << arm << " takes the pointer";
        }

        // Each way of each stick moves the lifter: travel across and along, hoist down, turn.
        struct Push {
            const char* stick;
            Vec2 value;
            bool turns;
        };
        for (const Push& p : {Push{"Canvas/RightJoyStick/Travel", {1, 0}, false},
                              Push{"Canvas/RightJoyStick/Travel", {0, 1}, false},
                              Push{"Canvas/RightJoyStick/TurnAndHoist", {0, -1}, false},
                              Push{"Canvas/RightJoyStick/TurnAndHoist", {1, 0}, true}}) {
            SCOPED_TRACE(std::string(p.stick) + " to " + std::to_string(p.value.x) + "," +
                         std::to_string(p.value.y));
            auto& stick = Control<engine::Joystick>(p.stick);
            ASSERT_EQ(ReachedAtCentre(stick), &stick) << "the pointer does not reach the stick";
            const Vec3 at = lifter.Position();
            const float heading = lifter.EulerAngles().y;
            PushStick(stick, p.value, 20);
            if (p.turns) {
                EXPECT_GT(std::abs(lifter.EulerAngles().y - heading), 5.0f);
            } else {
                EXPECT_GT(glm::distance(lifter.Position(), at), 0.5f);
            }
            EXPECT_EQ(stick.Stick(), Vec2(0.0f)) << "letting go centres the stick";
        }
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(Screens, ThePartsStationsPlayToTheirEndOnTheLifterSticksAlone) {
    for (int level : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Restart();
        frontend::InputScript script;
        std::string error;
        ASSERT_TRUE(frontend::InputScript::ParseFile(
            ScriptPath("gameplay_level" + std::to_string(level) + "_sticks.txt"), &script, &error))
            << error;
        LoadGamePlay(level);
        bool done = false;
        for (std::uint64_t f = 1; f <= 4600 && !done; ++f) {
            script.Apply(Rt(), f);
            Rt().Frame(1.0f / 60.0f);
            done = At(content::gameplay::kAppreciation).ActiveSelf();
        }
        EXPECT_TRUE(done) << "the station never ends";
        EXPECT_EQ(script.UnreachedCount(), 0u) << "a stick command did not reach its stick";
        EXPECT_EQ(Errors(), 0);
    }
}

// --- every station shows exactly the controls that act --------------------------------------

// A scene started as `--scene NAME --level N` would start it, played to where its work is done.
struct SceneCase {
    const char* scene;
    int level;
    const char* doneAt;  // the object that shows when the scene's work is done
    std::size_t phases;  // at least this many phases on the way
};

std::string CaseName(const testing::TestParamInfo<SceneCase>& info) {
    std::string n = std::string(info.param.scene) +
                    (info.param.level >= 0 ? "_" + std::to_string(info.param.level) : "");
    std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return n;
}

const SceneCase kPlayedScenes[] = {
    // Welding (the arm, WELD at each of three points, the lifter), then the dialogs: the
    // appreciation, the level once more, the rate-us dialog.
    {"GamePlay", 0, content::dialogs::kLevelComplete, 10},
    {"GamePlay", 1, content::dialogs::kLevelComplete, 6},  // first arm, second arm, lifter
    {"GamePlay", 2, content::dialogs::kLevelComplete, 7},  // three paint arms, then done
    {"GamePlay", 3, content::dialogs::kLevelComplete, 4},
    {"GamePlay", 4, content::dialogs::kLevelComplete, 4},
    {"GamePlay", 5, content::dialogs::kLevelComplete, 4},
    {"GamePlay", 6, content::dialogs::kLevelComplete, 4},
    {"WeldingStation", -1, content::dialogs::kLevelComplete, 10},
    {"GamePlay_MyScene", -1, content::mission::kAppreciatePanel, 2},  // right arm, left arm
};

class PlayedScene : public Screens, public testing::WithParamInterface<SceneCase> {
protected:
    void Load() {
        const SceneCase& c = GetParam();
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = c.level;
        ASSERT_TRUE(Rt().LoadSceneNow(c.scene));
    }
    bool Done() { return At(GetParam().doneAt).ActiveSelf(); }
};

// Each phase of the station (the arm, then the lifter, each paint arm, the bench, the drive,
// then the dialogs): the controls shown do not overlap, each shown control acts when touched,
// and everything that would act is shown.
TEST_P(PlayedScene, EachPhaseShowsTheControlsThatActWithoutOverlaps) {
    Load();
    const std::vector<std::string> phases = Walk(9000, [this] { return Done(); },
                                                 [this](const std::vector<Touchable>& shown) {
        SCOPED_TRACE("shown: " + Names(shown));
        ExpectNoOverlaps(shown);
        if (!Playing()) return;
        ExpectWhatActsIsShown(shown);
        ExpectEachShownControlActs(shown);
    });
    // The last screen, the level-complete dialog (or the mission's praise), as it opens.
    ExpectNoOverlaps(TouchableControls(Rt(), layout));
    EXPECT_TRUE(Done()) << "the scene's work never got done; phases seen:\n"
                        << [&] { std::string s; for (auto& p : phases) s += p + "\n"; return s; }();
    EXPECT_GE(phases.size(), GetParam().phases);
    EXPECT_EQ(Errors(), 0);
}

// Dragged to its lowest pitch, at every target it takes in the scene, the orbit camera stays
// above the floor.
TEST_P(PlayedScene, AtItsLowestPitchTheOrbitCameraStaysAboveTheFloor) {
    Load();
    int tried = 0;
    Walk(9000, [this] { return Done(); }, [&](const std::vector<Touchable>& shown) {
        if (!Playing()) return;
        for (const Touchable& t : shown) {
            if (!IsArea(t)) continue;
            SCOPED_TRACE(t.path);
            EXPECT_TRUE(DragTurnsTheCamera(t)) << "the drag area does not turn the camera";
            ++tried;
        }
    });
    // The fixed views (the lifter's, from above) and the driving stations have no drag area.
    for (game::MouseOrbitScript* orbit : Rt().FindComponents<game::MouseOrbitScript>()) {
        ExpectAboveTheFloor(*orbit);  // found active only: the driving stations hide theirs
    }
    const int level = GetParam().level;
    if (level < 3 || level > 6) {
        EXPECT_GT(tried, 0) << "the camera was never dragged";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, PlayedScene, testing::ValuesIn(kPlayedScenes), CaseName);

// --- the ads keep clear of the controls ------------------------------------------------------

// A scene of the build order started directly (both banners show once they load, as no screen
// has hidden them yet), or the whole game from build index 0 through the front end, with house
// ads: at every phase, no control a player can touch and no text shown lies under a banner.
struct AdsCase {
    const char* name;
    const char* scene;  // empty: build index 0 with a fresh data folder, the whole game
    int level;
    int frames;
};

const AdsCase kAdsCases[] = {
    {"Consent", "", -1, 700},          // the consent screen until the splash loads
    {"WholeGame", "", -1, 40000},      // every screen of the game, to the mission's praise
    {"MainMenu", "MainMenu", -1, 900},
    {"GamePlay_0", "GamePlay", 0, 4000},
    {"GamePlay_1", "GamePlay", 1, 4000},
    {"GamePlay_2", "GamePlay", 2, 4000},
    {"GamePlay_3", "GamePlay", 3, 4000},
    {"GamePlay_4", "GamePlay", 4, 5000},
    {"GamePlay_5", "GamePlay", 5, 3000},
    {"GamePlay_6", "GamePlay", 6, 3000},
    {"WeldingStation", "WeldingStation", -1, 4000},
    {"Mission", "GamePlay_MyScene", -1, 4000},
};

class AdsOverScreens : public Screens, public testing::WithParamInterface<AdsCase> {};

TEST_P(AdsOverScreens, NoControlOrTextLiesUnderAShownBanner) {
    const AdsCase& c = GetParam();
    content::InstallAds(Rt(), adsdk::Network::House, 1);
    content::RegisterBuildOrder(Rt());
    game::MainMenu::selectedLevelIndex = c.level;
    const bool whole = c.scene[0] == '\0';
    ASSERT_TRUE(Rt().LoadSceneNow(whole ? Rt().SceneName(0) : std::string(c.scene)));
    const std::uint64_t loads = Rt().SceneLoadCount();
    int banners = 0;
    std::set<std::string> reported;
    auto done = [&] {
        if (std::string(c.name) == "Consent") return Rt().SceneLoadCount() != loads;
        if (whole) {
            SceneObject* praise = Rt().FindPath(content::mission::kAppreciatePanel);
            return praise != nullptr && praise->ActiveSelf();
        }
        return false;
    };
    auto checkNow = [&] {
        const std::vector<Touchable> ads = ShownBanners(Rt(), layout);
        banners += static_cast<int>(ads.size());
        std::vector<Touchable> things = TouchableControls(Rt(), layout, true);
        for (const Touchable& t : ShownTexts(Rt(), layout)) things.push_back(t);
        for (const Touchable& ad : ads) {
            for (const Touchable& t : things) {
                if (IsArea(t) || !Overlap(t.rect, ad.rect)) continue;
                // Once for each thing and banner, with the scene it was in.
                const std::string key = Rt().ActiveSceneName() + " " + t.path + " " + ad.path;
                if (!reported.insert(key).second) continue;
                ADD_FAILURE() << Rt().ActiveSceneName() << ": " << t.path << " "
                              << Describe(t.rect) << " lies under " << ad.path << " "
                              << Describe(ad.rect);
            }
        }
    };
    // Checked on every frame: a banner loads, or a screen shows it, at any moment.
    for (int f = 0; f < c.frames && !done(); ++f) {
        checkNow();
        bot.BeforeFrame(Rt());
        Rt().Frame(1.0f / 60.0f);
    }
    EXPECT_GT(banners, 0) << "no banner ever showed";
    if (whole && std::string(c.name) == "WholeGame") EXPECT_TRUE(done()) << "the game did not end";
}

// The menu started on its own shows the medium rectangle in its corner; PRIVACY, beside it, is
// reached by a click at its centre and brings the terms panel back.
TEST_F(Screens, WithTheCornerAdShownTheMenusPrivacyButtonIsReached) {
    content::InstallAds(Rt(), adsdk::Network::House, 1);
    content::RegisterBuildOrder(Rt());
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(frontend::InputScript::ParseFile(ScriptPath("menu_privacy_with_ads.txt"), &script,
                                                 &error))
        << error;
    ASSERT_TRUE(Rt().LoadSceneNow("MainMenu"));
    for (std::uint64_t f = 1; f <= 240; ++f) {
        script.Apply(Rt(), f);
        Rt().Frame(1.0f / 60.0f);
        if (f == 119) {
            bool corner = false;
            for (const Touchable& ad : ShownBanners(Rt(), layout))
                corner = corner || ad.path == "AdOverlay/BottomRightBanner";
            ASSERT_TRUE(corner) << "the medium rectangle shows by the click";
        }
    }
    EXPECT_EQ(script.UnreachedCount(), 0u);
    EXPECT_EQ(Infos("Setting User Consent For Consoli: True"), 1);
    EXPECT_EQ(Rt().ActiveSceneName(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(HouseAds, AdsOverScreens, testing::ValuesIn(kAdsCases),
                         [](const testing::TestParamInfo<AdsCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
