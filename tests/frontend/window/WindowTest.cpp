// The window frontend on the offscreen video driver (a real GL 3.3 context, no display) and
// the dummy audio driver: what the player sees and what their pointer and keys do.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "content/BuildOrder.h"
#include "content/GamePlayScene.h"
#include "content/MissionScene.h"
#include "content/WeldingStationScene.h"
#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/window/AudioMixer.h"
#include "frontend/window/SceneRenderer.h"
#include "frontend/window/WindowEvents.h"
#include "frontend/window/WindowRunner.h"
#include "game/machines/MouseOrbitScript.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows from the top down
    const std::uint8_t* At(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

Image LoadPng(const fs::path& path) {
    Image image;
    int channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (data == nullptr) return image;
    image.rgb.assign(data, data + image.width * image.height * 3);
    stbi_image_free(data);
    return image;
}

// Ends the game once the frame it waits for has run, as a quit button would.
class QuitAfter : public engine::Component {
public:
    std::uint64_t frame = 3;

protected:
    void OnUpdate() override {
        if (GetRuntime().FrameCount() >= frame) GetRuntime().Quit();
    }
};

class Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Never a window on a developer's screen, never a sound card.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-window-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        engine::Log::SetEchoToStderr(false);
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(dir);
    }

    frontend::WindowOptions Options() const {
        frontend::WindowOptions o;
        o.run.scene = "GamePlay";
        o.run.level = 0;
        o.run.dataDir = (dir / "data").string();
        o.fixedFrameTime = true;
        return o;
    }
    void Begin(frontend::WindowOptions o,
               const std::function<void(engine::Runtime&)>& scenes = content::RegisterBuildOrder) {
        game = std::make_unique<frontend::WindowGame>(std::move(o));
        std::ostringstream err;
        ASSERT_EQ(game->Prepare(scenes, err), 0) << err.str();
        std::string error;
        ASSERT_TRUE(game->Open(&error)) << error;
        game->Start();
    }
    engine::Runtime& Rt() { return game->Rt(); }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // A pointer event at a point in drawing pixels (origin bottom-left, y up).
    void PushMouse(Uint32 type, engine::Vec2 pixel) {
        Push(frontend::MouseEvent(game->GetWindow(), type, pixel));
    }
    // A finger of a touch screen (not the touch bot's) at `pixel`, having come from `from`.
    void PushFinger(Uint32 type, SDL_FingerID finger, engine::Vec2 pixel, engine::Vec2 from) {
        Push(frontend::FingerEvent(game->GetWindow(), type, 7, finger, pixel, from));
    }
    void PushKey(SDL_Scancode key, bool down) {
        Push(frontend::KeyEvent(game->GetWindow(), key, down));
    }
    template <class T>
    T& ControlAt(const char* path) {
        engine::SceneObject* o = Rt().FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o->GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    fs::path dir;
    std::unique_ptr<frontend::WindowGame> game;
};

TEST_F(Window, TheGameplaySceneGivesAScreenshotOfTheWindow) {
    frontend::WindowOptions o = Options();
    o.frameLimit = true;
    o.run.frames = 20;
    o.screenshotPath = (dir / "shot.png").string();
    Begin(o);
    std::ostringstream out;
    ASSERT_EQ(game->Run(out), 0);
    EXPECT_EQ(game->Frames(), 20u);
    EXPECT_NE(out.str().find("shot.png (1280x720) after 20 frames"), std::string::npos)
        << out.str();

    const Image shot = LoadPng(dir / "shot.png");
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 4) {
        for (int x = 0; x < shot.width; x += 4) {
            const std::uint8_t* p = shot.At(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    }
    EXPECT_GT(colours.size(), 50u) << "the picture is (nearly) one flat colour";

    // The controls toggle's label sits on its dark face: bright text pixels at its centre row.
    const frontend::PixelRect toggle =
        game->Layout().RectOf(ControlAt<engine::Button>(content::paths::kArmControlsToggle));
    const int row = 720 - static_cast<int>(toggle.Center().y);
    int bright = 0;
    for (int x = static_cast<int>(toggle.min.x); x < static_cast<int>(toggle.max.x); ++x) {
        const std::uint8_t* p = shot.At(x, row);
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;
    }
    EXPECT_GT(bright, 5) << "no label on the controls toggle";
}

TEST_F(Window, APointerPressOnTheWeldButtonHoldsFire1UntilLetGo) {
    Begin(Options());
    // The weld button shows once the torch touches the first weld point: the first joint
    // lowered by 15 degrees.
    for (int i = 0; i < 32; ++i) {
        Rt().Input().SetAxis(content::axes::kFirstArm, 1.0f);
        ASSERT_TRUE(game->Step(kFrame));
    }
    Rt().Input().SetAxis(content::axes::kFirstArm, 0.0f);
    ASSERT_TRUE(game->Step(kFrame));
    auto& weld = ControlAt<engine::InputButton>(content::paths::kWeldButton);
    ASSERT_TRUE(weld.IsActiveAndEnabled()) << "the torch is not on the weld point";
    const engine::Vec2 centre = game->Layout().RectOf(weld).Center();

    PushMouse(SDL_MOUSEBUTTONDOWN, centre);
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_TRUE(weld.Pressed());
    EXPECT_TRUE(Rt().Input().GetButton("Fire1"));
    EXPECT_TRUE(Rt().Input().GetButton(engine::VirtualInput::kPointerButton));
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_TRUE(Rt().Input().GetButton("Fire1")) << "held while the pointer stays down";

    PushMouse(SDL_MOUSEBUTTONUP, centre);
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_FALSE(weld.Pressed());
    EXPECT_FALSE(Rt().Input().GetButton("Fire1"));

    // A press beside the button holds nothing.
    PushMouse(SDL_MOUSEBUTTONDOWN, centre + engine::Vec2(0.0f, 200.0f));
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_FALSE(Rt().Input().GetButton("Fire1"));
}

TEST_F(Window, DraggingAJoystickFeedsItsAxesAndLettingGoCentresIt) {
    Begin(Options());
    ASSERT_TRUE(game->Step(kFrame));
    auto& stick = ControlAt<engine::Joystick>("Canvas/RoboticArmControls/LeftStick");
    const frontend::PixelRect r = game->Layout().RectOf(stick);

    PushMouse(SDL_MOUSEBUTTONDOWN, r.Center());
    PushMouse(SDL_MOUSEMOTION, r.Center() + engine::Vec2(r.Size().x * 0.5f, 0.0f));
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kArmBase), 1.0f);
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kFirstArm), 0.0f);
    EXPECT_GT(Rt().Input().GetAxis(engine::VirtualInput::kPointerX), 0.0f);

    // Dragged past the ring and up: the stick stays on the unit circle.
    PushMouse(SDL_MOUSEMOTION, r.Center() + engine::Vec2(0.0f, r.Size().y * 2.0f));
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_NEAR(Rt().Input().GetAxis(content::axes::kFirstArm), 1.0f, 1e-5);
    EXPECT_NEAR(Rt().Input().GetAxis(content::axes::kArmBase), 0.0f, 1e-5);

    PushMouse(SDL_MOUSEBUTTONUP, r.Center() + engine::Vec2(0.0f, r.Size().y * 2.0f));
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_EQ(stick.Stick(), engine::Vec2(0.0f));
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kFirstArm), 0.0f);
}

TEST_F(Window, OnlyTheFingerOnTheDragSurfaceTurnsTheCamera) {
    Begin(Options());
    ASSERT_TRUE(game->Step(kFrame));
    auto* orbit = Rt().FindComponent<game::MouseOrbitScript>();
    ASSERT_NE(orbit, nullptr);
    const frontend::PixelRect stick =
        game->Layout().RectOf(ControlAt<engine::Joystick>("Canvas/RoboticArmControls/LeftStick"));
    // A point where the screen gives the press to the camera's drag surface.
    const engine::Vec2 drawable = game->GetWindow().DrawableSize();
    std::optional<engine::Vec2> surface;
    for (float y = drawable.y * 0.3f; !surface && y < drawable.y * 0.8f; y += 20.0f) {
        for (float x = drawable.x * 0.3f; !surface && x < drawable.x * 0.7f; x += 20.0f) {
            if (engine::ScreenPointer::ControlAt(Rt(), game->Layout(), {x, y}) ==
                orbit->eventTrigger.Get()) {
                surface = engine::Vec2(x, y);
            }
        }
    }
    ASSERT_TRUE(surface.has_value()) << "no point of the screen reaches the drag surface";

    // One finger drags the camera round and stays down; its drag turns the camera.
    const float before = orbit->x;
    PushFinger(SDL_FINGERDOWN, 1, *surface, *surface);
    ASSERT_TRUE(game->Step(kFrame));
    PushFinger(SDL_FINGERMOTION, 1, *surface + engine::Vec2(30.0f, 0.0f), *surface);
    ASSERT_TRUE(game->Step(kFrame));
    ASSERT_TRUE(orbit->isDrag);
    ASSERT_NE(orbit->x, before);

    // A second finger works the stick: the arm moves, the camera does not.
    const float turned = orbit->x;
    engine::Vec2 at = stick.Center();
    PushFinger(SDL_FINGERDOWN, 2, at, at);
    ASSERT_TRUE(game->Step(kFrame));
    for (int i = 0; i < 5; ++i) {
        const engine::Vec2 next = at + engine::Vec2(stick.Size().x * 0.1f, 0.0f);
        PushFinger(SDL_FINGERMOTION, 2, next, at);
        at = next;
        ASSERT_TRUE(game->Step(kFrame));
    }
    EXPECT_GT(Rt().Input().GetAxis(content::axes::kArmBase), 0.0f);
    EXPECT_FLOAT_EQ(orbit->x, turned) << "the finger on the stick turned the camera";

    // The first finger moving again turns it.
    PushFinger(SDL_FINGERMOTION, 1, *surface + engine::Vec2(60.0f, 0.0f),
               *surface + engine::Vec2(30.0f, 0.0f));
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_NE(orbit->x, turned);
}

// In a window wider than the layout's shape, a drag in the strip beside the middle 16:9 of the
// screen turns the camera as one in the middle does, in each scene with an orbit camera.
TEST_F(Window, ADragInASideStripOfAWideWindowTurnsTheCamera) {
    struct Case {
        const char* scene;
        std::optional<int> level;
    };
    const Case cases[] = {{"GamePlay", 0},
                          {content::welding::kScene, 0},
                          {content::mission::kScene, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        frontend::WindowOptions o = Options();
        o.run.scene = c.scene;
        o.run.level = c.level;
        o.window.width = 2400;
        o.window.height = 1080;
        Begin(std::move(o));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(game->Step(kFrame));
        const engine::Vec2 drawable = game->GetWindow().DrawableSize();
        ASSERT_EQ(drawable, engine::Vec2(2400, 1080));
        auto* orbit = Rt().FindComponent<game::MouseOrbitScript>();
        ASSERT_NE(orbit, nullptr);
        ASSERT_TRUE(orbit->canRotate);
        // Halfway up each side strip (the 1280x720 layout fills 1920 of the middle at 1.5x).
        for (const engine::Vec2 at : {engine::Vec2(120, 540), engine::Vec2(2280, 540)}) {
            SCOPED_TRACE(at.x);
            EXPECT_EQ(engine::ScreenPointer::ControlAt(Rt(), game->Layout(), at),
                      orbit->eventTrigger.Get());
            const float before = orbit->x;
            PushMouse(SDL_MOUSEBUTTONDOWN, at);
            ASSERT_TRUE(game->Step(kFrame));
            PushMouse(SDL_MOUSEMOTION, at + engine::Vec2(40.0f, 0.0f));
            ASSERT_TRUE(game->Step(kFrame));
            EXPECT_TRUE(orbit->isDrag);
            EXPECT_NE(orbit->x, before) << "the drag did not turn the camera";
            PushMouse(SDL_MOUSEBUTTONUP, at + engine::Vec2(40.0f, 0.0f));
            ASSERT_TRUE(game->Step(kFrame));
            EXPECT_FALSE(orbit->isDrag);
        }
        game.reset();
    }
}

TEST_F(Window, KeysHoldButtonsAndPushAxes) {
    Begin(Options());
    ASSERT_TRUE(game->Step(kFrame));
    PushKey(SDL_SCANCODE_SPACE, true);
    PushKey(SDL_SCANCODE_W, true);
    PushKey(SDL_SCANCODE_LEFT, true);
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_TRUE(Rt().Input().GetButton("Fire1"));
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kFirstArm), 1.0f);
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kThirdArm), -1.0f);

    PushKey(SDL_SCANCODE_SPACE, false);
    PushKey(SDL_SCANCODE_W, false);
    PushKey(SDL_SCANCODE_LEFT, false);
    // A tap between two frames still reaches the game as one press.
    PushKey(SDL_SCANCODE_P, true);
    PushKey(SDL_SCANCODE_P, false);
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_FALSE(Rt().Input().GetButton("Fire1"));
    EXPECT_TRUE(Rt().Input().GetButtonDown("Fire2"));
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kFirstArm), 0.0f);
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kThirdArm), 0.0f);
    ASSERT_TRUE(game->Step(kFrame));
    EXPECT_FALSE(Rt().Input().GetButton("Fire2"));
}

TEST_F(Window, ClosingTheWindowOrQuittingEndsTheLoop) {
    Begin(Options());
    SDL_Event close{};
    close.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    std::ostringstream out;
    EXPECT_EQ(game->Run(out), 0);  // no frame limit: only the close ends it
    EXPECT_TRUE(game->CloseRequested());
    EXPECT_EQ(game->Frames(), 1u);

    game.reset();
    Begin(Options(), [](engine::Runtime& rt) {
        rt.RegisterScene("GamePlay", [](engine::Runtime& r) {
            r.CreateObject("Quitter").AddComponent<QuitAfter>().frame = 3;
        });
    });
    EXPECT_EQ(game->Run(out), 0);
    EXPECT_FALSE(game->CloseRequested());
    EXPECT_EQ(game->Frames(), 3u);
}

// Our space is left-handed (x right, y up, z forward): seen from a camera looking along +z,
// +x is on the right of the picture and +y at its top.
// At full size and drawn smaller and stretched onto the window (`low`), the same picture.
TEST_F(Window, TheSceneIsDrawnThroughItsCameraInOurSpace) {
    for (const frontend::RenderQuality quality :
         {frontend::RenderQuality::High, frontend::RenderQuality::Low}) {
        SCOPED_TRACE(quality == frontend::RenderQuality::High ? "high" : "low");
        game.reset();
        frontend::WindowOptions o = Options();
        o.quality = quality;
        o.run.scene = "Boxes";
        o.screenshotPath = (dir / "boxes.png").string();
        o.frameLimit = true;
        o.run.frames = 2;
        Begin(o, [](engine::Runtime& rt) {
            rt.RegisterScene("Boxes", [](engine::Runtime& r) {
                engine::SceneObject& eye = r.CreateObject("Camera");
                eye.SetPosition({0, 0, -10});
                eye.AddComponent<engine::Camera>();
                auto box = [&](const char* name, engine::Vec3 at, engine::Vec4 colour) {
                    engine::SceneObject& o = r.CreateObject(name);
                    o.SetPosition(at);
                    auto& mr = o.AddComponent<engine::MeshRenderer>();
                    mr.mesh = engine::Mesh::Box({1.5f, 1.5f, 1.5f});
                    auto material = std::make_shared<engine::Material>(name);
                    material->SetColor(colour);
                    mr.SetSharedMaterial(material);
                };
                box("Right", {3, 0, 0}, {1, 0, 0, 1});
                box("Up", {0, 2.5f, 0}, {0, 1, 0, 1});
                // Behind the camera: must not show.
                box("Behind", {0, 0, -20}, {0, 0, 1, 1});
            });
        });
        std::ostringstream out;
        ASSERT_EQ(game->Run(out), 0);
        const Image shot = LoadPng(dir / "boxes.png");
        ASSERT_EQ(shot.width, 1280);

        engine::Vec2 red(0.0f);
        engine::Vec2 green(0.0f);
        int reds = 0;
        int greens = 0;
        int blues = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const std::uint8_t* p = shot.At(x, y);
                if (p[0] > 90 && p[1] < 50 && p[2] < 50) {
                    red += engine::Vec2(x, y);
                    ++reds;
                }
                if (p[1] > 90 && p[0] < 50 && p[2] < 50) {
                    green += engine::Vec2(x, y);
                    ++greens;
                }
                if (p[2] > 150 && p[0] < 40 && p[1] < 40) ++blues;
            }
        }
        ASSERT_GT(reds, 500);
        ASSERT_GT(greens, 500);
        red /= static_cast<float>(reds);
        green /= static_cast<float>(greens);
        EXPECT_GT(red.x, shot.width * 0.6f) << "+x is to the right";
        EXPECT_NEAR(red.y, shot.height * 0.5f, shot.height * 0.05f);
        EXPECT_LT(green.y, shot.height * 0.4f) << "+y is up (image rows run down)";
        EXPECT_NEAR(green.x, shot.width * 0.5f, shot.width * 0.03f);
        EXPECT_EQ(blues, 0);
    }
}

// A closed part of a mesh shows only its front faces though the rest of the mesh is open: from
// inside a box of the closed part (two boxes side by side, an edge of each on an edge of the
// other) the camera sees out through its walls to a red box ahead, while the open part, one
// square seen from behind, still shows.
TEST_F(Window, AClosedPartOfAMeshLeavesOutItsBackFacesAndAnOpenPartShowsBothSides) {
    frontend::WindowOptions o = Options();
    o.run.scene = "Parts";
    o.screenshotPath = (dir / "parts.png").string();
    o.frameLimit = true;
    o.run.frames = 2;
    Begin(o, [](engine::Runtime& r) {
        r.RegisterScene("Parts", [](engine::Runtime& rt) {
            engine::SceneObject& eye = rt.CreateObject("Camera");
            eye.SetPosition({0, 0, -10});
            eye.AddComponent<engine::Camera>();
            auto colour = [](const char* name, engine::Vec4 c) {
                auto m = std::make_shared<engine::Material>(name);
                m->SetColor(c);
                return m;
            };
            const std::shared_ptr<engine::Mesh> unit = engine::Mesh::Box({2, 2, 2});
            std::vector<engine::Vec3> vertices;
            std::vector<engine::Vec3> normals;
            std::vector<std::uint32_t> triangles;
            // The unit box's triangles from `first` (indices), `count` of them, moved by `at`.
            auto add = [&](engine::Vec3 at, std::size_t first, std::size_t count) {
                const auto base = static_cast<std::uint32_t>(vertices.size());
                for (const engine::Vec3& v : unit->Vertices()) vertices.push_back(v * 4.0f + at);
                for (const engine::Vec3& n : unit->Normals()) normals.push_back(n);
                for (std::size_t i = first; i < first + count; ++i) {
                    triangles.push_back(base + unit->Triangles()[i]);
                }
            };
            const std::size_t all = unit->Triangles().size();
            add({0, 0, -10}, 0, all);  // round the camera
            add({8, 0, -10}, 0, all);  // beside it, meeting it along one side
            // The box's +z face alone (its fifth face: six indices from 24), facing away.
            add({0, 0, 10}, 24, 6);
            auto mesh = std::make_shared<engine::Mesh>("Parts");
            mesh->SetVertices(vertices);
            mesh->SetNormals(normals);
            mesh->SetTriangles(triangles);
            mesh->SetSubMeshes({{0, 2 * all}, {2 * all, 6}});
            auto& parts = rt.CreateObject("Parts").AddComponent<engine::MeshRenderer>();
            parts.mesh = mesh;
            parts.SetSharedMaterials({colour("Grey", {0.5f, 0.5f, 0.5f, 1}),
                                      colour("Green", {0, 1, 0, 1})});
            engine::SceneObject& ahead = rt.CreateObject("Ahead");
            ahead.SetPosition({0, 0, 0});
            auto& box = ahead.AddComponent<engine::MeshRenderer>();
            box.mesh = engine::Mesh::Box({1.5f, 1.5f, 1.5f});
            box.SetSharedMaterial(colour("Red", {1, 0, 0, 1}));
        });
    });
    std::ostringstream out;
    ASSERT_EQ(game->Run(out), 0);
    const Image shot = LoadPng(dir / "parts.png");
    ASSERT_EQ(shot.width, 1280);
    int reds = 0;
    int greens = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            reds += p[0] > 90 && p[1] < 50 && p[2] < 50;
            greens += p[1] > 90 && p[0] < 50 && p[2] < 50;
        }
    }
    EXPECT_GT(reds, 500) << "the closed part's walls seen from inside hid the box ahead";
    EXPECT_GT(greens, 500) << "the open part's back was left out";
}

// A camera that names an on-screen image (the mission's map) is drawn into that image only.
TEST_F(Window, ACameraWithATargetImageIsDrawnIntoItsImage) {
    frontend::WindowOptions o = Options();
    o.run.scene = "Inset";
    o.screenshotPath = (dir / "inset.png").string();
    o.frameLimit = true;
    o.run.frames = 2;
    Begin(o, [](engine::Runtime& r) {
        r.RegisterScene("Inset", [](engine::Runtime& rt) {
            rt.CreateObject("Camera").AddComponent<engine::Camera>();
            engine::SceneObject& canvas = rt.CreateObject("Canvas");
            canvas.AddComponent<engine::PanelGroup>();
            engine::SceneObject& mapObject = rt.CreateObject("Map", &canvas);
            auto& map = mapObject.AddComponent<engine::Image>();
            map.rect = {{1, 1}, {-130, -130}, {220, 220}};
            // Behind the screen's camera, in front of the map's.
            engine::SceneObject& eye = rt.CreateObject("MapCamera");
            eye.SetPosition({0, 0, -10});
            eye.SetEulerAngles({0, 180, 0});
            auto& camera = eye.AddComponent<engine::Camera>();
            camera.depth = 1;
            camera.targetImage = &map;
            engine::SceneObject& box = rt.CreateObject("Box");
            box.SetPosition({0, 0, -16});
            auto& mr = box.AddComponent<engine::MeshRenderer>();
            mr.mesh = engine::Mesh::Box({2, 2, 2});
            auto material = std::make_shared<engine::Material>("Red");
            material->SetColor({1, 0, 0, 1});
            mr.SetSharedMaterial(material);
        });
    });
    std::ostringstream out;
    ASSERT_EQ(game->Run(out), 0);
    const Image shot = LoadPng(dir / "inset.png");
    ASSERT_EQ(shot.width, 1280);
    const frontend::PixelRect map = game->Layout().RectOf(ControlAt<engine::Image>("Canvas/Map"));
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            if (!(p[0] > 90 && p[1] < 50 && p[2] < 50)) continue;
            const engine::Vec2 at(x + 0.5f, shot.height - y - 0.5f);
            ++(map.Contains(at) ? inside : outside);
        }
    }
    EXPECT_GT(inside, 200) << "the map camera's view is not in its image";
    EXPECT_EQ(outside, 0) << "the map camera drew outside its image";
    EXPECT_EQ(ControlAt<engine::Camera>("MapCamera").Aspect(), 1.0f);
}

// A view leaves out the runs of a mesh it cannot show, and the light's map what its box does
// not hold: a long mesh that runs from behind the camera out ahead still shows where it is in
// sight, and a box high above and behind the camera (out of sight) still casts its shadow onto
// the floor in view.
TEST_F(Window, WhatAViewLeavesOutIsOnlyWhatItCannotShow) {
    Image shots[2];
    for (const bool caster : {false, true}) {
        game.reset();
        frontend::WindowOptions o = Options();
        o.run.scene = "Rail";
        o.screenshotPath = (dir / "rail.png").string();
        o.frameLimit = true;
        o.run.frames = 2;
        Begin(o, [caster](engine::Runtime& r) {
            r.RegisterScene("Rail", [caster](engine::Runtime& rt) {
                engine::SceneObject& eye = rt.CreateObject("Camera");
                eye.SetPosition({0, 6, -8});
                eye.LookAt({0, 0, 4});
                eye.AddComponent<engine::Camera>();
                auto red = std::make_shared<engine::Material>("Red");
                red->SetColor({1, 0, 0, 1});
                // One mesh of 80 blocks along z, from 40 m behind the camera to 40 m ahead: most
                // of its runs of triangles lie out of sight.
                const std::shared_ptr<engine::Mesh> block = engine::Mesh::Box({0.6f, 0.3f, 0.6f});
                std::vector<engine::Vec3> vertices;
                std::vector<engine::Vec3> normals;
                std::vector<std::uint32_t> triangles;
                for (int i = 0; i < 80; ++i) {
                    const engine::Vec3 at(-3.0f, 0.15f, -48.0f + static_cast<float>(i));
                    const auto base = static_cast<std::uint32_t>(vertices.size());
                    for (const engine::Vec3& v : block->Vertices()) vertices.push_back(v + at);
                    for (const engine::Vec3& n : block->Normals()) normals.push_back(n);
                    for (std::uint32_t t : block->Triangles()) triangles.push_back(base + t);
                }
                auto rail = std::make_shared<engine::Mesh>("Rail");
                rail->SetVertices(vertices);
                rail->SetNormals(normals);
                rail->SetTriangles(triangles);
                engine::SceneObject& railObject = rt.CreateObject("Rail");
                auto& mr = railObject.AddComponent<engine::MeshRenderer>();
                mr.mesh = rail;
                mr.SetSharedMaterial(red);
                if (!caster) return;
                // Its shadow falls about (0, 0, 6), in the middle of the view.
                engine::SceneObject& high = rt.CreateObject("Caster");
                high.SetPosition({4.9f, 14.0f, -0.3f});
                auto& hr = high.AddComponent<engine::MeshRenderer>();
                hr.mesh = engine::Mesh::Box({4, 0.5f, 4});
                hr.SetSharedMaterial(red);
            });
        });
        std::ostringstream out;
        ASSERT_EQ(game->Run(out), 0);
        shots[caster ? 1 : 0] = LoadPng(dir / "rail.png");
        ASSERT_EQ(shots[caster ? 1 : 0].width, 1280);
    }
    // The rail runs up the left of the picture from its foot to far ahead.
    int railRows = 0;
    for (int y = 0; y < shots[0].height; y += 8) {
        for (int x = 0; x < shots[0].width / 2; ++x) {
            const std::uint8_t* p = shots[0].At(x, y);
            if (p[0] > 90 && p[1] < 50 && p[2] < 50) {
                ++railRows;
                break;
            }
        }
    }
    EXPECT_GT(railRows, shots[0].height / 8 / 2) << "runs of the rail in sight were left out";
    // The caster is nowhere in the picture, its shadow is: the floor around the middle darker.
    int darker = 0;
    int redInSecond = 0;
    for (int y = 0; y < shots[1].height; ++y) {
        for (int x = 0; x < shots[1].width; ++x) {
            const std::uint8_t* a = shots[0].At(x, y);
            const std::uint8_t* b = shots[1].At(x, y);
            if (b[0] > 90 && b[1] < 50 && b[2] < 50) ++redInSecond;
            if (a[1] > b[1] + 4) ++darker;
        }
    }
    const int redInFirst = [&] {
        int n = 0;
        for (std::size_t i = 0; i + 2 < shots[0].rgb.size(); i += 3) {
            n += shots[0].rgb[i] > 90 && shots[0].rgb[i + 1] < 50 && shots[0].rgb[i + 2] < 50;
        }
        return n;
    }();
    EXPECT_EQ(redInSecond, redInFirst) << "the caster should be out of sight";
    EXPECT_GT(darker, 1000) << "a caster out of sight cast no shadow into the view";
}

// A texture seen from far away is drawn from its smaller levels: a checker of single black and
// white texels shows as the grey of their mean, as a plain grey texture does, not as black (a
// level missing) nor as specks of either (no levels at all).
TEST_F(Window, AFarTextureShowsTheMeanOfItsTexels) {
    Image shots[2];
    for (const bool checker : {false, true}) {
        game.reset();
        frontend::WindowOptions o = Options();
        o.run.scene = "Far";
        o.screenshotPath = (dir / "far.png").string();
        o.frameLimit = true;
        o.run.frames = 2;
        Begin(o, [checker](engine::Runtime& r) {
            r.RegisterScene("Far", [checker](engine::Runtime& rt) {
                engine::SceneObject& eye = rt.CreateObject("Camera");
                eye.SetPosition({0, 3, -10});
                eye.AddComponent<engine::Camera>();
                auto texture = std::make_shared<engine::Texture2D>(64, 64, "Checker");
                for (int y = 0; y < 64; ++y) {
                    for (int x = 0; x < 64; ++x) {
                        const float v = checker ? static_cast<float>((x + y) % 2) : 0.5f;
                        texture->SetPixel(x, y, {v, v, v, 1});
                    }
                }
                texture->Apply();
                auto material = std::make_shared<engine::Material>("Far");
                material->SetColor({1, 1, 1, 1});
                material->mainTexture = std::shared_ptr<engine::Texture>(texture);
                engine::SceneObject& card = rt.CreateObject("Card");
                card.SetPosition({0, 3, 30});
                auto& mr = card.AddComponent<engine::MeshRenderer>();
                mr.mesh = engine::Mesh::Box({1.5f, 1.5f, 0.1f});
                mr.SetSharedMaterial(material);
            });
        });
        std::ostringstream out;
        ASSERT_EQ(game->Run(out), 0);
        shots[checker ? 1 : 0] = LoadPng(dir / "far.png");
        ASSERT_EQ(shots[checker ? 1 : 0].width, 1280);
    }
    // The card's middle, a few pixels across, in both pictures.
    const int cx = shots[0].width / 2;
    const int cy = shots[0].height / 2;
    for (int y = cy - 4; y <= cy + 4; ++y) {
        for (int x = cx - 4; x <= cx + 4; ++x) {
            const std::uint8_t* plain = shots[0].At(x, y);
            const std::uint8_t* mean = shots[1].At(x, y);
            ASSERT_GT(plain[1], 40) << "the grey card is not where it should be";
            EXPECT_NEAR(mean[1], plain[1], 10) << x << "," << y;
        }
    }
}

// An image with no picture is its plain colour at its alpha (a dialog's veil lays no grid over
// the screen); a panel is a card: a dark fill crossed by a faint grid.
TEST_F(Window, AnImageIsItsPlainColourAndAPanelACard) {
    frontend::WindowOptions o = Options();
    o.run.scene = "Images";
    o.screenshotPath = (dir / "images.png").string();
    o.frameLimit = true;
    o.run.frames = 2;
    Begin(o, [](engine::Runtime& r) {
        r.RegisterScene("Images", [](engine::Runtime& rt) {
            rt.CreateObject("Camera").AddComponent<engine::Camera>();
            engine::SceneObject& canvas = rt.CreateObject("Canvas");
            canvas.AddComponent<engine::PanelGroup>();
            auto image = [&](const char* name, engine::Vec2 anchor, engine::Vec2 size,
                             engine::Vec4 colour, bool panel) {
                auto& i = rt.CreateObject(name, &canvas).AddComponent<engine::Image>();
                i.rect = {anchor, {0, 0}, size};
                i.color = colour;
                i.panel = panel;
            };
            image("Plain", {0.25f, 0.5f}, {600, 700}, {0.2f, 0.4f, 0.6f, 1.0f}, false);
            image("Veil", {0.25f, 0.25f}, {600, 200}, {0.0f, 0.0f, 0.0f, 0.5f}, false);
            image("Card", {0.75f, 0.5f}, {600, 700}, {0.2f, 0.4f, 0.6f, 1.0f}, true);
        });
    });
    std::ostringstream out;
    ASSERT_EQ(game->Run(out), 0);
    const Image shot = LoadPng(dir / "images.png");
    ASSERT_EQ(shot.width, 1280);
    struct Area {
        const char* what;
        int top, bottom;  // rows from the top
        int want[3];
    };
    for (const Area& a : {Area{"plain", 60, 400, {51, 102, 153}},
                          Area{"under the veil", 480, 600, {26, 51, 77}}}) {
        SCOPED_TRACE(a.what);
        int off = 0;
        for (int y = a.top; y <= a.bottom; y += 3) {
            for (int x = 40; x <= 600; ++x) {
                for (int c = 0; c < 3; ++c) off += std::abs(shot.At(x, y)[c] - a.want[c]) > 3;
            }
        }
        EXPECT_EQ(off, 0) << "channels off the image's colour";
    }
    // Across the card's middle row: its dark fill and the grid's lines.
    int least = 255;
    int most = 0;
    for (int x = 700; x <= 1220; ++x) {
        least = std::min<int>(least, shot.At(x, 360)[1]);
        most = std::max<int>(most, shot.At(x, 360)[1]);
    }
    EXPECT_LT(least, 60) << "the card's fill is dark";
    EXPECT_GT(most - least, 8) << "no grid across the card";
}

// The planes of a camera's frustum and of the light's box, from their matrices alone.
TEST(ViewVolume, TellsWhatLiesWhollyOutsideAView) {
    const engine::Mat4 camera =
        glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 100.0f) *
        glm::lookAtLH(engine::Vec3(0, 0, 0), engine::Vec3(0, 0, 1), engine::kUp);
    const engine::Mat4 box = glm::orthoLH_NO(-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, 80.0f) *
                             glm::lookAtLH(engine::Vec3(0, 40, 0), engine::Vec3(0, 0, 0),
                                           engine::Vec3(0, 0, 1));
    struct Case {
        const char* what;
        const engine::Mat4* volume;
        engine::Vec3 center;
        float radius;
        bool outside;
    } cases[] = {
        {"ahead", &camera, {0, 0, 10}, 1.0f, false},
        {"behind", &camera, {0, 0, -5}, 1.0f, true},
        {"behind but reaching past the eye", &camera, {0, 0, -5}, 6.0f, false},
        {"beyond the far plane", &camera, {0, 0, 120}, 5.0f, true},
        {"off to the left", &camera, {-30, 0, 10}, 2.0f, true},
        {"crossing the left edge", &camera, {-11, 0, 10}, 2.0f, false},
        {"under the light", &box, {3, 0, -3}, 0.5f, false},
        {"beside the light's box", &box, {14, 0, 0}, 2.0f, true},
        {"reaching into the light's box", &box, {11, 0, 0}, 2.0f, false},
        {"below the light's reach", &box, {0, -50, 0}, 2.0f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::ViewVolume(*c.volume).Outside(c.center, c.radius), c.outside)
            << c.what;
    }
}

TEST(Layout, PlacesControlsFromTheReferenceScreenInAnyWindow) {
    engine::RuntimeOptions ro;
    ro.dataDir = (fs::temp_directory_path() / "carfactory-layout").string();
    engine::Runtime rt(ro);
    engine::SceneObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<engine::PanelGroup>().rect = {{0, 0}, {0, 0}, {1280, 720}};
    engine::SceneObject& strip = rt.CreateObject("Strip", &canvas);
    strip.AddComponent<engine::PanelGroup>().rect = {{0, 0}, {0, 0}, {1280, 260}};
    engine::SceneObject& stick = rt.CreateObject("Stick", &strip);
    auto& j = stick.AddComponent<engine::Joystick>();
    j.rect = {{1, 0}, {-140, 140}, {180, 180}};
    engine::SceneObject& map = rt.CreateObject("Map", &canvas);
    auto& m = map.AddComponent<engine::Image>();
    m.rect = {{1, 1}, {-130, -130}, {220, 220}};

    struct Case {
        engine::Vec2 window;
        engine::Vec2 stickCentre;
        engine::Vec2 mapCentre;
        float mapSide;
    };
    const Case cases[] = {
        {{1280, 720}, {1140, 140}, {1150, 590}, 220},
        {{2560, 1440}, {2280, 280}, {2300, 1180}, 440},
        // Wider than the reference: one scale (the height's); anchors on the canvas follow the
        // window's real edges, those in a fixed-size strip stay in the strip.
        {{1920, 720}, {1140, 140}, {1790, 590}, 220},
    };
    for (const Case& c : cases) {
        const frontend::UiLayout layout(c.window);
        EXPECT_EQ(layout.RectOf(j).Center(), c.stickCentre) << c.window.x;
        EXPECT_EQ(layout.RectOf(m).Center(), c.mapCentre) << c.window.x;
        EXPECT_EQ(layout.RectOf(m).Size(), engine::Vec2(c.mapSide)) << c.window.x;
    }
    fs::remove_all(ro.dataDir);
}

TEST(AudioMixer, MixesAClipUntilItEndsAndALoopForever) {
    auto clip = engine::AudioClip::Tone("cue", 0.1f, 440.0f);
    const int rate = 48000;
    for (bool loop : {false, true}) {
        std::vector<frontend::AudioMixer::Voice> voices{{clip, 0.0, 1.0f, loop, false}};
        std::vector<float> out(rate / 5, 0.0f);  // 0.2 s, twice the clip
        frontend::AudioMixer::MixInto(voices, out.data(), static_cast<int>(out.size()), rate);
        auto energy = [&](int from, int to) {
            double e = 0.0;
            for (int i = from; i < to; ++i) e += out[i] * out[i];
            return e;
        };
        EXPECT_GT(energy(0, rate / 20), 1.0) << loop;
        if (loop) {
            EXPECT_FALSE(voices[0].finished);
            EXPECT_GT(energy(rate / 10 + 100, rate / 5), 1.0) << "a loop starts again";
        } else {
            EXPECT_TRUE(voices[0].finished);
            EXPECT_EQ(energy(rate / 10 + 100, rate / 5), 0.0) << "silence after the clip";
        }
    }
}

// The executable as a player starts it: with no display it says so and plays headless.
TEST(WindowApp, WithNoDisplayItRunsHeadlessAndAScreenshotStillRendersOffscreen) {
    const fs::path dir =
        fs::temp_directory_path() / ("carfactory-app-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto run = [&](const std::string& args) {
        const std::string cmd =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
            "SDL_AUDIODRIVER=dummy " +
            std::string(CARFACTORY_BIN_DIR) + "/carfactory --data-dir " + (dir / "data").string() +
            " " + args + " 2>&1";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        std::string text;
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
        const int status = ::pclose(pipe);
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, text);
    };
    const auto [code, text] = run("--scene GamePlay --frames 5");
    EXPECT_EQ(code, 0) << text;
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    EXPECT_NE(text.find("running headless"), std::string::npos) << text;
    EXPECT_NE(text.find("after 5 frames"), std::string::npos) << text;

    const auto [shotCode, shotText] =
        run("--scene GamePlay --frames 3 --screenshot " + (dir / "s.png").string());
    EXPECT_EQ(shotCode, 0) << shotText;
    EXPECT_EQ(LoadPng(dir / "s.png").width, 1280) << shotText;
    fs::remove_all(dir);
}

// A screenshot's file as any reader takes it: every chunk's check sum, the compressed stream's
// own (the bands' runs make one stream), and the pixels row by row from the top, whatever the
// number of bands the rows were split into.
TEST(Screenshot, TheFileHoldsThePixelsTopDownInAnyNumberOfBands) {
    const fs::path dir =
        fs::temp_directory_path() / ("carfactory-png-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        int width;
        int height;
        int bands;  // 0: as many as the cores
    };
    const Case cases[] = {{1, 1, 0}, {3, 2, 2}, {7, 5, 5}, {33, 97, 3}, {64, 40, 9},
                          {1280, 720, 0}, {1280, 720, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.bands) + " bands");
        // Bottom-up RGBA: noise with flat runs, so the filter's differences wrap both ways.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.width) * c.height * 4);
        std::uint32_t state = 12345u + static_cast<std::uint32_t>(c.width * 31 + c.height);
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            rgba[i] = (i / 4) % 7 < 3 ? static_cast<std::uint8_t>(i / 400)
                                      : static_cast<std::uint8_t>(state >> 24);
        }
        const fs::path path = dir / "shot.png";
        std::string error;
        ASSERT_TRUE(frontend::WritePng(path.string(), c.width, c.height, rgba, &error, c.bands))
            << error;

        std::ifstream in(path, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
        ASSERT_GE(file.size(), 8u);
        EXPECT_EQ(file.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
        auto be = [&](std::size_t at) {
            return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                   std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
        };
        std::string stream;
        std::vector<std::string> types;
        for (std::size_t at = 8; at + 12 <= file.size();) {
            const std::uint32_t length = be(at);
            ASSERT_LE(at + 12 + length, file.size());
            types.push_back(file.substr(at + 4, 4));
            const uLong crc = crc32(0, bytes + at + 4, 4 + length);
            EXPECT_EQ(crc, be(at + 8 + length)) << types.back() << " chunk's check sum";
            if (types.back() == "IHDR") {
                EXPECT_EQ(be(at + 8), static_cast<std::uint32_t>(c.width));
                EXPECT_EQ(be(at + 12), static_cast<std::uint32_t>(c.height));
                EXPECT_EQ(bytes[at + 16], 8);  // bits a channel
                EXPECT_EQ(bytes[at + 17], 2);  // RGB
            }
            if (types.back() == "IDAT") stream.append(file, at + 8, length);
            at += 12 + length;
        }
        ASSERT_GE(types.size(), 3u);
        EXPECT_EQ(types.front(), "IHDR");
        EXPECT_EQ(types.back(), "IEND");

        const std::size_t rowBytes = 1 + static_cast<std::size_t>(c.width) * 3;
        std::vector<std::uint8_t> rows(rowBytes * c.height + 1);
        uLongf size = static_cast<uLongf>(rows.size());
        ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(stream.data()),
                             static_cast<uLong>(stream.size())),
                  Z_OK)
            << "the stream and its check sum";
        ASSERT_EQ(size, rowBytes * c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            const std::uint8_t* row = rows.data() + rowBytes * y;
            ASSERT_EQ(row[0], 1) << "the \"sub\" filter";
            const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(c.width) * 4 *
                                                        (c.height - 1 - y);
            std::uint8_t left[3] = {0, 0, 0};
            for (int x = 0; x < c.width; ++x) {
                for (int k = 0; k < 3; ++k) {
                    left[k] = static_cast<std::uint8_t>(left[k] + row[1 + x * 3 + k]);
                    wrong += left[k] != src[x * 4 + k];
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    std::string error;
    EXPECT_FALSE(frontend::WritePng((dir / "no-such-folder" / "shot.png").string(), 2, 2,
                                    std::vector<std::uint8_t>(16), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(frontend::WritePng((dir / "short.png").string(), 2, 2,
                                    std::vector<std::uint8_t>(15), &error));
    fs::remove_all(dir);
}

}  // namespace

// The auto quality's scale from frame times alone (no GL): where it settles and what it leaves.
TEST(ViewScale, StepsDownWhileFramesRunOverAndHoldsOnceTheyFit) {
    using frontend::ViewScale;
    struct Case {
        const char* what;
        float seconds;   // every frame's time
        int frames;
        float expectAtMost;
        float expectAtLeast;
    } cases[] = {
        // Three times the budget: a proportional jump, then steps, down to the floor.
        {"far over", 0.05f, 60, ViewScale::kMin, ViewScale::kMin},
        // Just over: one step per ten frames.
        {"just over", 0.018f, 25, 1.0f - 2 * ViewScale::kStep, 1.0f - 2 * ViewScale::kStep},
        // Within the budget but not well under it: settled.
        {"in the band", 0.015f, 500, 1.0f, 1.0f},
        // Hitches alone (programs built on first use) are not the picture's size.
        {"hitches", 0.4f, 50, 1.0f, 1.0f},
        {"no time", 0.0f, 50, 1.0f, 1.0f},
        {"not a number", std::nanf(""), 50, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        ViewScale s;
        for (int i = 0; i < c.frames; ++i) s.FrameTook(c.seconds);
        EXPECT_LE(s.Scale(), c.expectAtMost) << c.what;
        EXPECT_GE(s.Scale(), c.expectAtLeast) << c.what;
    }

    // Far over at first, then the view fits: it settles within the first second and stays.
    ViewScale s;
    int frames = 0;
    while (s.Scale() > 0.5f && frames < 60) {
        s.FrameTook(0.045f * s.Scale() * s.Scale() / 0.25f + 0.004f);
        ++frames;
    }
    EXPECT_LT(frames, 30);
    const float settled = s.Scale();
    for (int i = 0; i < 600; ++i) s.FrameTook(i % 3 == 0 ? 0.02f : 0.014f);  // map every third
    EXPECT_EQ(s.Scale(), settled);

    // Well under: back up a step per forty frames, never past the full size.
    for (int i = 0; i < 1000; ++i) s.FrameTook(0.005f);
    EXPECT_EQ(s.Scale(), 1.0f);
    EXPECT_FALSE(s.Lean()) << "the lean shading is a step only where it is asked for";
}

// Where the lean shading is a step, it comes only after the least scale and goes first: still
// slow at the least scale steps down to it, in the band holds it, and well under leaves it at
// the least scale before the scale climbs again.
TEST(ViewScale, TheLeanShadingIsTheStepBelowTheLeastScale) {
    using frontend::ViewScale;
    ViewScale s(true);
    int frames = 0;
    while (s.Scale() > ViewScale::kMin && frames < 200) {
        s.FrameTook(0.05f);
        ++frames;
        EXPECT_FALSE(s.Lean()) << "lean before the least scale, after " << frames << " frames";
    }
    ASSERT_EQ(s.Scale(), ViewScale::kMin);
    for (int i = 0; i < 30 && !s.Lean(); ++i) s.FrameTook(0.05f);
    EXPECT_TRUE(s.Lean()) << "slow at the least scale";
    for (int i = 0; i < 600; ++i) s.FrameTook(0.015f);
    EXPECT_TRUE(s.Lean()) << "in the band the lean shading holds";
    EXPECT_EQ(s.Scale(), ViewScale::kMin);
    for (int i = 0; i < 45; ++i) s.FrameTook(0.005f);
    EXPECT_FALSE(s.Lean()) << "well under, the full shading comes back first";
    EXPECT_EQ(s.Scale(), ViewScale::kMin);
    for (int i = 0; i < 1000; ++i) s.FrameTook(0.005f);
    EXPECT_EQ(s.Scale(), 1.0f);
    EXPECT_FALSE(s.Lean());
}
