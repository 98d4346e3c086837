// A small drive scene in the window on the offscreen video driver: a car on a road seen from
// behind, its four on-screen driving buttons and a colour picker above. What the player's
// keys and pointer do to the car and the picker, and a screenshot of both.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "content/GamePlayScene.h"
#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/ColorPicker.h"
#include "frontend/window/AudioMixer.h"
#include "frontend/window/WindowEvents.h"
#include "frontend/window/WindowRunner.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using Kind = vehicle::DrivingButton::Kind;

constexpr float kFrame = 1.0f / 60.0f;

void Paint(engine::SceneObject& o, std::shared_ptr<engine::Mesh> mesh, const Vec4& colour) {
    auto& mr = o.AddComponent<engine::MeshRenderer>();
    mr.mesh = std::move(mesh);
    auto material = std::make_shared<engine::Material>(o.Name());
    material->SetColor(colour);
    mr.SetSharedMaterial(material);
}

// The drive: a road, a red car with four wheels and a camera riding behind it, the driving
// buttons in the lower corners and the colour picker at the top.
void BuildDrive(engine::Runtime& rt) {
    engine::SceneObject& road = rt.CreateObject("Road");
    road.SetPosition(Vec3(0, -0.5f, 0));
    road.AddComponent<engine::BoxCollider>().SetSize(Vec3(200, 1, 200));
    Paint(road, engine::Mesh::Box(Vec3(200, 1, 200)), Vec4(0.35f, 0.37f, 0.4f, 1));
    for (int i = 0; i < 20; ++i) {
        engine::SceneObject& stripe = rt.CreateObject("Stripe");
        stripe.SetPosition(Vec3(0, 0.01f, -10.0f + 6.0f * static_cast<float>(i)));
        Paint(stripe, engine::Mesh::Box(Vec3(0.2f, 0.02f, 3.0f)), Vec4(0.95f, 0.9f, 0.6f, 1));
    }

    engine::SceneObject& car = rt.CreateObject("Car");
    car.SetPosition(Vec3(0, 0.7f, 0));
    car.AddComponent<engine::RigidBody>().SetMass(1000.0f);
    auto& box = car.AddComponent<engine::BoxCollider>();
    box.SetCenter(Vec3(0, 0.3f, 0));
    box.SetSize(Vec3(1.8f, 0.6f, 4.0f));
    engine::SceneObject& shell = rt.CreateObject("Shell", &car);
    shell.SetLocalPosition(Vec3(0, 0.3f, 0));
    Paint(shell, engine::Mesh::Box(Vec3(1.8f, 0.6f, 4.0f)), Vec4(0.8f, 0.1f, 0.08f, 1));
    engine::SceneObject& cabin = rt.CreateObject("Cabin", &car);
    cabin.SetLocalPosition(Vec3(0, 0.85f, -0.3f));
    Paint(cabin, engine::Mesh::Box(Vec3(1.5f, 0.5f, 2.0f)), Vec4(0.55f, 0.7f, 0.85f, 1));
    auto& controller = car.AddComponent<vehicle::CarController>();
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject& wheel = rt.CreateObject("Wheel" + std::to_string(i), &car);
        vehicle::Wheel w;
        w.connection = Vec3(i % 2 == 0 ? -0.85f : 0.85f, 0.0f, i < 2 ? 1.3f : -1.3f);
        w.steered = i < 2;
        w.powered = i >= 2;
        w.visual = &wheel;
        wheel.SetLocalPosition(w.connection - Vec3(0, controller.suspensionRestLength, 0));
        engine::SceneObject& tyre = rt.CreateObject("Tyre", &wheel);
        tyre.SetLocalEulerAngles(Vec3(0, 0, 90));  // the cylinder's axis along the axle
        Paint(tyre, engine::Mesh::Cylinder(0.35f, 0.3f), Vec4(0.08f, 0.08f, 0.09f, 1));
        controller.wheels.push_back(w);
    }
    engine::SceneObject& eye = rt.CreateObject("Camera", &car);
    eye.SetLocalPosition(Vec3(0, 3.0f, -8.0f));
    eye.SetLocalEulerAngles(Vec3(12, 0, 0));
    eye.AddComponent<engine::Camera>();

    engine::SceneObject& canvas = rt.CreateObject("Canvas");
    auto& picker = rt.CreateObject("Picker", &canvas).AddComponent<engine::ColorPicker>();
    picker.rect = {{0.5f, 1.0f}, {0.0f, -110.0f}, {420.0f, 140.0f}};
    const struct {
        const char* name;
        Kind kind;
        Vec2 anchor;
        Vec2 offset;
    } buttons[] = {{"Left", Kind::SteerLeft, {0, 0}, {100, 100}},
                   {"Right", Kind::SteerRight, {0, 0}, {250, 100}},
                   {"Brake", Kind::Brake, {1, 0}, {-250, 100}},
                   {"Go", Kind::Accelerate, {1, 0}, {-100, 100}}};
    for (const auto& b : buttons) {
        auto& button = rt.CreateObject(b.name, &canvas).AddComponent<vehicle::DrivingButton>();
        button.SetKind(b.kind);
        button.SetImageEnabled(true);
        button.rect = {b.anchor, b.offset, {130, 130}};
    }
}

class DriveWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-drive-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        engine::Log::SetEchoToStderr(false);
        frontend::WindowOptions o;
        o.run.scene = "Drive";
        o.run.dataDir = (dir / "data").string();
        o.fixedFrameTime = true;
        game = std::make_unique<frontend::WindowGame>(std::move(o));
        std::ostringstream err;
        ASSERT_EQ(
            game->Prepare([](engine::Runtime& rt) { rt.RegisterScene("Drive", BuildDrive); }, err),
            0)
            << err.str();
        std::string error;
        ASSERT_TRUE(game->Open(&error)) << error;
        game->Start();
        ASSERT_TRUE(game->Step(kFrame));
        car = game->Rt().FindComponent<vehicle::CarController>();
        picker = game->Rt().FindComponent<engine::ColorPicker>();
        ASSERT_NE(car, nullptr);
        ASSERT_NE(picker, nullptr);
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(dir);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(game->Step(kFrame));
    }
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void PushMouse(Uint32 type, Vec2 pixel) {
        Push(frontend::MouseEvent(game->GetWindow(), type, pixel));
    }
    void PushKey(SDL_Scancode key, bool down) {
        Push(frontend::KeyEvent(game->GetWindow(), key, down));
    }
    Vec2 CentreOf(const char* path) {
        auto* c = game->Rt().FindPath(path)->GetComponent<engine::UIControl>();
        return game->Layout().RectOf(*c).Center();
    }

    fs::path dir;
    std::unique_ptr<frontend::WindowGame> game;
    vehicle::CarController* car = nullptr;
    engine::ColorPicker* picker = nullptr;
};

TEST_F(DriveWindow, KeysDriveTheCarOnlyWhileItHasControl) {
    engine::VirtualInput& input = game->Rt().Input();
    // Without control, A is the arm's key.
    PushKey(SDL_SCANCODE_A, true);
    Steps(2);
    EXPECT_FLOAT_EQ(input.GetAxis(content::axes::kArmBase), -1.0f);
    EXPECT_FLOAT_EQ(car->Steering(), 0.0f);
    PushKey(SDL_SCANCODE_A, false);
    Steps(2);

    car->canControl = true;
    struct Case {
        SDL_Scancode key;
        float steering, throttle, brake;
    };
    for (const Case& c : {Case{SDL_SCANCODE_A, -1, 0, 0}, Case{SDL_SCANCODE_RIGHT, 1, 0, 0},
                          Case{SDL_SCANCODE_W, 0, 1, 0}, Case{SDL_SCANCODE_DOWN, 0, 0, 1}}) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        PushKey(c.key, true);
        Steps(3);
        EXPECT_FLOAT_EQ(car->Steering(), c.steering);
        EXPECT_FLOAT_EQ(car->Throttle(), c.throttle);
        EXPECT_FLOAT_EQ(car->Brake(), c.brake);
        EXPECT_FLOAT_EQ(input.GetAxis(content::axes::kArmBase), 0.0f);
        EXPECT_FLOAT_EQ(input.GetAxis(content::axes::kThirdArm), 0.0f);
        PushKey(c.key, false);
        Steps(3);
        EXPECT_FLOAT_EQ(car->Steering(), 0.0f);
        EXPECT_FLOAT_EQ(car->Throttle(), 0.0f);
    }
    PushKey(SDL_SCANCODE_W, true);
    Steps(90);
    EXPECT_GT(car->Owner().Position().z, 2.0f) << "held W drives the car ahead";
}

TEST_F(DriveWindow, PointerHoldsDrivingButtonsAndPicksColours) {
    car->canControl = true;
    PushMouse(SDL_MOUSEBUTTONDOWN, CentreOf("Canvas/Go"));
    Steps(3);
    EXPECT_FLOAT_EQ(car->Throttle(), 1.0f);
    PushMouse(SDL_MOUSEBUTTONUP, CentreOf("Canvas/Go"));
    Steps(3);
    EXPECT_FLOAT_EQ(car->Throttle(), 0.0f);

    // A button without its image is not there for the pointer.
    game->Rt()
        .FindPath("Canvas/Right")
        ->GetComponent<vehicle::DrivingButton>()
        ->SetImageEnabled(false);
    PushMouse(SDL_MOUSEBUTTONDOWN, CentreOf("Canvas/Right"));
    Steps(3);
    EXPECT_FLOAT_EQ(car->Steering(), 0.0f);
    PushMouse(SDL_MOUSEBUTTONUP, CentreOf("Canvas/Right"));
    Steps(1);

    // Pressing the field picks the colour under the pointer; dragging follows it.
    const frontend::PixelRect field = game->Layout().RectOf(*picker);
    const Vec2 green = field.min + field.Size() * Vec2(1.0f / 3, 0.5f);
    PushMouse(SDL_MOUSEBUTTONDOWN, green);
    Steps(1);
    const Vec4 picked = picker->Color();
    EXPECT_NEAR(picked.g, 1.0f, 0.02f);
    EXPECT_LT(picked.r, 0.05f);
    EXPECT_LT(picked.b, 0.05f);
    const Vec2 darkBlue = field.min + field.Size() * Vec2(2.0f / 3, 0.25f);
    PushMouse(SDL_MOUSEMOTION, darkBlue);
    PushMouse(SDL_MOUSEBUTTONUP, darkBlue);
    Steps(1);
    EXPECT_NEAR(picker->Color().b, 0.5f, 0.02f);
    EXPECT_LT(picker->Color().r, 0.02f);

    // The field shows its colours: the pixel at a field point has that point's colour.
    PushMouse(SDL_MOUSEBUTTONDOWN, CentreOf("Canvas/Go"));
    Steps(60);
    std::string error;
    const fs::path shot = dir / "drive.png";
    ASSERT_TRUE(game->SaveScreenshot(shot.string(), &error)) << error;
    if (const char* keep = std::getenv("CARFACTORY_KEEP_SHOTS")) {
        fs::copy_file(shot, fs::path(keep) / "drive.png", fs::copy_options::overwrite_existing);
    }
    int w = 0, h = 0, n = 0;
    stbi_uc* rgb = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(rgb, nullptr);
    const Vec2 probe = field.min + field.Size() * Vec2(1.0f / 6, 0.6f);  // a light yellow
    const Vec4 want = engine::ColorPicker::ColorAt(Vec2(1.0f / 6, 0.6f));
    const stbi_uc* p =
        rgb + ((h - 1 - static_cast<int>(probe.y)) * w + static_cast<int>(probe.x)) * 3;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i] / 255.0f, want[i], 0.08f) << "channel " << i;
    stbi_image_free(rgb);
}

TEST(EngineNote, PitchSpeedsTheClipUpAndDown) {
    auto clip = engine::AudioClip::Silent("ramp", 1.0f);
    clip->samples.assign(22050, 0.25f);
    constexpr int kRate = 48000;
    for (float pitch : {0.5f, 1.0f, 2.0f, 40.0f, std::nanf("")}) {
        std::vector<frontend::AudioMixer::Voice> voices{{clip, 0.0, 1.0f, true, false, pitch}};
        std::vector<float> out(kRate / 10, 0.0f);
        frontend::AudioMixer::MixInto(voices, out.data(), static_cast<int>(out.size()), kRate);
        // 0.1 s of output plays 0.1 s of the clip times the pitch (bounded to 0.1..8, 1 if not
        // a number).
        const float expected = std::isfinite(pitch) ? std::clamp(pitch, 0.1f, 8.0f) : 1.0f;
        EXPECT_NEAR(voices[0].position, 0.1 * expected, 1e-4) << pitch;
        EXPECT_FLOAT_EQ(out.back(), 0.25f) << pitch;
    }
}

}  // namespace
