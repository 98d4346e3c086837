// The places a station asks the player to reach (weld points, the pool, the holder, each
// part's slot, the finish) stand out while they are to be reached: a pulsing glow and an
// arrow, never under a control, gone once the place is done.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bot/Autoplay.h"
#include "content/BuildOrder.h"
#include "content/CarModel.h"
#include "content/GamePlayScene.h"
#include "content/MissionScene.h"
#include "content/TargetBeacon.h"
#include "content/WeldingStationScene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenLayout.h"
#include "frontend/headless/FrameScene.h"
#include "frontend/headless/MapView.h"
#include "frontend/headless/ScreenCameras.h"
#include "game/assembly/CarPartsController.h"
#include "game/flow/MainMenu.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace gameplay = content::gameplay;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

void Beacons(SceneObject& o, std::vector<content::TargetBeacon*>& out) {
    if (auto* b = o.GetComponent<content::TargetBeacon>()) out.push_back(b);
    for (SceneObject* child : o.Children()) Beacons(*child, out);
}

class Targets : public testing_support::SceneFixture {
protected:
    void Load(int level, const char* scene = "GamePlay") {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow(scene));
        Frames(2);
        beacons_.clear();
        for (SceneObject* root : Rt().Roots()) Beacons(*root, beacons_);
    }
    SceneObject& At(const std::string& path) {
        SceneObject* o = Rt().FindPath(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool Appreciated() { return At(gameplay::kAppreciation).ActiveSelf(); }
    const std::vector<content::TargetBeacon*>& AllBeacons() const { return beacons_; }

private:
    std::vector<content::TargetBeacon*> beacons_;
};

// The target's own point (the halo's centre), seen by the screen's camera in a window of
// `size`: where on screen it lies, when it lies on the screen at all.
std::vector<Vec2> OnScreen(engine::Camera& camera, const content::TargetBeacon& beacon,
                           Vec2 size) {
    const Vec2 was = camera.viewportSize;
    camera.viewportSize = size;
    std::vector<Vec2> points;
    const Vec3 p = camera.WorldToScreenPoint(beacon.Owner().Parent()->Position());
    if (p.z > 0.0f && p.x >= 0.0f && p.x <= size.x && p.y >= 0.0f && p.y <= size.y) {
        points.push_back({p.x, p.y});
    }
    camera.viewportSize = was;
    return points;
}

// Played by the bot through each station, every target lies clear of every control the
// pointer could press there half a second after it shows (when the station's camera has
// turned to it), in the window at 1280x720, wider and narrower than that (a phone held either
// way, a wide desktop window); each station shows its targets on screen.
TEST_F(Targets, NoControlCoversATargetAsItShowsWhileTheBotPlaysEachStation) {
    const Vec2 windows[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {1600, 720},
                            {800, 600},  {720, 1280}};
    constexpr int kSettle = 30;
    struct Case {
        int level;
        int frames;
    };
    // The paint booth and the test bench ask for no place: their work is on PAINT and the
    // sliders.
    const Case cases[] = {{0, 4000}, {1, 3000}, {3, 3000}, {4, 3000}, {6, 2400}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Load(c.level);
        bot::Autoplay player;
        frontend::FrameScene scene;
        std::vector<int> liveFor(AllBeacons().size(), 0);
        std::set<std::string> covered;
        int checked = 0;
        bool done = false;
        for (int f = 1; f <= c.frames && !done; ++f) {
            player.BeforeFrame(Rt());
            ASSERT_FALSE(player.Failed()) << player.Failure();
            Rt().Frame(1.0f / 60.0f);
            done = Appreciated();
            scene.Gather(Rt());
            const frontend::MapView map = frontend::FindMapView(Rt(), scene);
            engine::Camera* camera = frontend::ScreenCamera(scene, map.camera);
            ASSERT_NE(camera, nullptr);
            for (std::size_t i = 0; i < AllBeacons().size(); ++i) {
                const content::TargetBeacon& b = *AllBeacons()[i];
                liveFor[i] = b.IsActiveAndEnabled() ? liveFor[i] + 1 : 0;
                if (liveFor[i] != kSettle) continue;
                ++checked;
                for (const Vec2 window : windows) {
                    const engine::UiLayout layout(window);
                    const std::vector<Vec2> points = OnScreen(*camera, b, window);
                    if (points.empty()) {
                        covered.insert(b.Owner().Path() + " off the screen at " +
                                       std::to_string(int(window.x)) + "x" +
                                       std::to_string(int(window.y)));
                    }
                    for (const Vec2 p : points) {
                        const engine::UIControl* over = engine::ControlAt(Rt(), layout, p);
                        // The camera's drag surface lies under everything; an ad's banner
                        // is the ad network's, not the station's.
                        if (over != nullptr &&
                            dynamic_cast<const engine::DragSurface*>(over) == nullptr &&
                            over->Owner().Root().Name() != "AdOverlay") {
                            covered.insert(b.Owner().Path() + " under " + over->Owner().Path() +
                                           " at " + std::to_string(int(window.x)) + "x" +
                                           std::to_string(int(window.y)) + " at frame " +
                                           std::to_string(f));
                        }
                    }
                }
            }
        }
        EXPECT_TRUE(done) << "the bot did not finish the station";
        EXPECT_GT(checked, 0) << "no target showed";
        for (const std::string& line : covered) ADD_FAILURE() << line;
    }
}

// A weld point's beacon pulses with the game's clock and shows while the point is to be
// welded; once it is welded its beacon goes and the next point's shows.
TEST_F(Targets, AWeldPointsBeaconPulsesWhileItIsLiveAndGoesOnceItIsWelded) {
    Load(0);
    auto& car = *At(gameplay::kCar).GetComponent<game::CarPartsController>();
    auto beaconOf = [&](int i) {
        return content::FindTargetBeacon(car.carChasisWeldingparts[i]->Owner());
    };
    content::TargetBeacon* first = beaconOf(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsActiveAndEnabled());
    EXPECT_FALSE(beaconOf(1)->IsActiveAndEnabled());

    // Over one pulse the glow rises and falls, and the arrow bobs.
    const auto& arrowMaterial = first->glowing.back();
    float dimmest = 10.0f;
    float brightest = 0.0f;
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int f = 0; f < 80; ++f) {
        Frames(1);
        const float glow = arrowMaterial->GetColor(engine::Material::kGlow).g;
        dimmest = std::min(dimmest, glow);
        brightest = std::max(brightest, glow);
        lowest = std::min(lowest, first->Owner().Position().y);
        highest = std::max(highest, first->Owner().Position().y);
    }
    EXPECT_LT(dimmest, 0.5f * brightest);
    EXPECT_GT(highest - lowest, content::TargetBeacon::kBob);

    // Stopped time stops the pulse: the picture of a paused station holds still.
    Rt().SetTimeScale(0.0f);
    Frames(1);
    const float held = arrowMaterial->GetColor(engine::Material::kGlow).g;
    Frames(7);
    EXPECT_EQ(arrowMaterial->GetColor(engine::Material::kGlow).g, held);
    Rt().SetTimeScale(1.0f);

    // The bot welds the first point.
    bot::Autoplay player;
    SceneObject& point = car.carChasisWeldingparts[0]->Owner();
    for (int f = 0; f < 2000 && point.ActiveSelf(); ++f) {
        player.BeforeFrame(Rt());
        Rt().Frame(1.0f / 60.0f);
    }
    ASSERT_FALSE(point.ActiveSelf()) << "the bot did not weld the first point";
    EXPECT_FALSE(first->IsActiveAndEnabled());
    EXPECT_TRUE(beaconOf(1)->IsActiveAndEnabled());
    // The next one shows at its brightest, whatever the clock reads: its pulse starts as it
    // shows, so a run draws it the same however long the level took to come to it.
    EXPECT_NEAR(beaconOf(1)->Pulse(), 1.0f, 0.02f);
}

// Each station's targets are marked, and none is left shown once the station is done.
TEST_F(Targets, EveryStationMarksItsTargetsAndClearsThemWhenDone) {
    struct Case {
        int level;
        int frames;
        int least;  // beacons the station's targets carry
    };
    // Welding: three weld points, the pool and the holder; then the slots of the parts each
    // station fits; the drive's finish.
    const Case cases[] = {{0, 4000, 5}, {1, 3000, 3}, {3, 3000, 3}, {4, 3000, 4}, {6, 2400, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Load(c.level);
        std::set<const content::TargetBeacon*> shown;
        bot::Autoplay player;
        bool done = false;
        for (int f = 1; f <= c.frames && !done; ++f) {
            player.BeforeFrame(Rt());
            ASSERT_FALSE(player.Failed()) << player.Failure();
            Rt().Frame(1.0f / 60.0f);
            for (const content::TargetBeacon* b : AllBeacons()) {
                if (b->IsActiveAndEnabled()) shown.insert(b);
            }
            done = Appreciated();
        }
        ASSERT_TRUE(done);
        EXPECT_GE(static_cast<int>(shown.size()), c.least);
        if (c.level == 6) continue;  // the drive ends at its finish; the beacon goes with it
        for (const content::TargetBeacon* b : AllBeacons()) {
            EXPECT_FALSE(b->IsActiveAndEnabled()) << b->Owner().Path() << " still shown";
        }
    }
}

// The welding practice ends at its last weld: its weld points are marked one at a time, and
// neither its pool nor its holder ever is.
TEST_F(Targets, TheWeldingPracticeMarksOnlyItsWeldPoints) {
    Load(0, content::welding::kScene);
    bot::Autoplay player;
    int shown = 0;
    bool done = false;
    // Up to the appreciation: past it the bot plays on into the next scene.
    for (int f = 1; f <= 1500 && !done; ++f) {
        player.BeforeFrame(Rt());
        Rt().Frame(1.0f / 60.0f);
        done = Appreciated();
        int live = 0;
        for (const content::TargetBeacon* b : AllBeacons()) {
            if (!b->IsActiveAndEnabled()) continue;
            ++live;
            EXPECT_TRUE(b->Owner().Path().find("/WeldPoint") != std::string::npos)
                << b->Owner().Path() << " at frame " << f;
        }
        EXPECT_LE(live, 1) << "frame " << f;
        shown += live;
    }
    EXPECT_TRUE(done) << "the bot did not finish the practice";
    EXPECT_GT(shown, 0);
}

// The controls at the screen's edges and corners (the sticks, the test drive's steering
// buttons and pedals, the top row and the map) keep to the window's edges in a window of any
// shape: each stands as far from its nearest side and from the top or the bottom, at the
// layout's scale, as it does at 1280x720, and the pointer reaches it there.
TEST_F(Targets, TheScreensEdgeControlsKeepToTheWindowsEdgesAtEveryShape) {
    struct Case {
        const char* scene;
        int level;
        std::vector<const char*> controls;
    };
    const Case cases[] = {
        {"GamePlay", 0,
         {"Canvas/RoboticArmControls/LeftStick", "Canvas/RoboticArmControls/RightStick",
          "Canvas/ArmControlsToggle", "Canvas/Map"}},
        {"GamePlay", 6,
         {"Canvas/VehicleControls/SteerLeft", "Canvas/VehicleControls/SteerRight",
          "Canvas/VehicleControls/Brake", "Canvas/VehicleControls/Accelerate"}},
        {content::mission::kScene, -1,
         {"Canvas/GamePanel/LeftStick", "Canvas/GamePanel/RightStick",
          "Canvas/GamePanel/PauseButton", "Canvas/GamePanel/Map"}},
    };
    const Vec2 reference = engine::UiLayout::kReferenceSize;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(c.level));
        Load(c.level, c.scene);
        for (const char* path : c.controls) {
            SCOPED_TRACE(path);
            const auto* control = At(path).GetComponent<engine::UIControl>();
            ASSERT_NE(control, nullptr);
            const Vec2 at = engine::UiLayout(reference).RectOf(*control).Center();
            // Which side it keeps to: 0 the left or the bottom, 1 the right or the top.
            const Vec2 side{at.x < reference.x * 0.5f ? 0.0f : 1.0f,
                            at.y < reference.y * 0.5f ? 0.0f : 1.0f};
            const Vec2 fromSide = at - side * reference;
            for (const Vec2 window : {Vec2(1280, 720), Vec2(2400, 1080), Vec2(1600, 720),
                                      Vec2(800, 600), Vec2(720, 1280)}) {
                SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
                const engine::UiLayout layout(window);
                const Vec2 centre = layout.RectOf(*control).Center();
                const Vec2 expected = side * window + fromSide * layout.Scale();
                EXPECT_NEAR(centre.x, expected.x, 0.01f);
                EXPECT_NEAR(centre.y, expected.y, 0.01f);
                EXPECT_EQ(engine::ControlAt(Rt(), layout, centre), control);
            }
        }
    }
}

}  // namespace
