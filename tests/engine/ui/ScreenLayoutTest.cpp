/*
 * Tests where controls lie in a window and which of them a pointer gets. One fixture stacks a
 * dialog and a full-screen overlay over a menu and clicks buttons by path, comparing the result
 * returned with the clicks that actually arrive. The other lays out two bottom strips that differ
 * in one flag, and compares their sticks' places in windows of several shapes. In both, what is
 * created later lies above what was created earlier, so the order of creation in the scenes is
 * part of the tests.
 */
#include "engine/ui/ScreenLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/SceneFixture.h"

namespace {

using engine::UiResult;

// Counts the clicks that reach each button.
class ClickLog : public engine::Component {
public:
    void Play() { seen.push_back("Play"); }
    void Corner() { seen.push_back("Corner"); }
    void Yes() { seen.push_back("Yes"); }
    void Close() { seen.push_back("Close"); }
    std::vector<std::string> seen;
};

// A screen with a button in the middle and one in a corner; a dialog whose backdrop covers the
// middle only; a full-screen overlay on a root of its own, like an ad's.
class CoveredClicks : public testing_support::SceneFixture {
protected:
    // The log comes first because AddButton binds its pointer. Dialog and overlay are both left
    // shown here, and the test sets their state itself before each click.
    void SetUp() override {
        Build([&](engine::Runtime& rt) {
            log = &rt.CreateObject("Log").AddComponent<ClickLog>();
            engine::SceneObject& canvas = rt.CreateObject("Canvas");
            canvas.AddComponent<engine::PanelGroup>();
            AddButton(rt, canvas, "Play", {0.5f, 0.5f}, {0, 0}, {320, 64}, &ClickLog::Play);
            // Anchored to the bottom right corner, so its centre is at (1180, 60) on a 1280x720
            // screen. The backdrop spans x 360 to 920 and y 150 to 570 there, and so misses it.
            AddButton(rt, canvas, "Corner", {1, 0}, {-100, 60}, {160, 64}, &ClickLog::Corner);

            engine::SceneObject& dialogObject = rt.CreateObject("Dialog", &canvas);
            dialog = &dialogObject.AddComponent<engine::PanelGroup>();
            // The dialog's panel is as large as the screen, but the panel itself stops no click:
            // Corner lies within it and is still reached. Covering is the backdrop's work.
            dialog->rect = {{0.5f, 0.5f}, {0, 0}, {1280, 720}};
            engine::SceneObject& backdrop = rt.CreateObject("Backdrop", &dialogObject);
            backdrop.AddComponent<engine::Image>().rect = {{0.5f, 0.5f}, {0, 0}, {560, 420}};
            // Lies inside the backdrop's area, so it has to be created after the backdrop to be
            // above it.
            AddButton(rt, dialogObject, "Yes", {0.5f, 0.5f}, {0, -120}, {320, 64}, &ClickLog::Yes);

            engine::SceneObject& overlay = rt.CreateObject("Overlay");
            overlay.AddComponent<engine::PanelGroup>();
            engine::SceneObject& cover = rt.CreateObject("Cover", &overlay);
            // A button without a listener: it takes the pointer from what is below and leaves
            // nothing in the log. Close is created after it and therefore stays reachable.
            cover.AddComponent<engine::Button>().rect = {{0.5f, 0.5f}, {0, 0}, {8192, 8192}};
            AddButton(rt, overlay, "Close", {0.5f, 0.5f}, {350, 215}, {120, 48}, &ClickLog::Close);
        });
    }
    // The anchor is a fraction of the parent's size, with (0, 0) at the bottom left, and the
    // offset runs from there to the button's centre. `log` must already be set.
    void AddButton(engine::Runtime& rt, engine::SceneObject& parent, const char* name,
                   engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size,
                   void (ClickLog::*method)()) {
        auto& b = rt.CreateObject(name, &parent).AddComponent<engine::Button>();
        b.rect = {anchor, offset, size};
        b.onClick.Add(engine::Listener<>(log, method));
    }
    void Show(const char* path, bool shown) { Rt().FindPath(path)->SetActive(shown); }

    ClickLog* log = nullptr;
    engine::PanelGroup* dialog = nullptr;
};

TEST_F(CoveredClicks, AClickByPathReachesWhatThePointerWouldAtTheButtonsCentre) {
    struct Case {
        const char* name;
        bool dialogShown, dialogBlocks, overlayShown;
        const char* path;
        UiResult result;
    };
    const std::vector<Case> cases = {
        {"nothing open", false, true, false, "Canvas/Play", UiResult::Done},
        {"under the dialog's backdrop", true, true, false, "Canvas/Play", UiResult::Covered},
        {"beside the dialog's backdrop", true, true, false, "Canvas/Corner", UiResult::Done},
        {"the dialog's own button", true, true, false, "Canvas/Dialog/Yes", UiResult::Done},
        {"a dialog that takes no input", true, false, false, "Canvas/Play", UiResult::Done},
        {"under the full-screen overlay", false, true, true, "Canvas/Corner", UiResult::Covered},
        {"a dialog under the overlay", true, true, true, "Canvas/Dialog/Yes", UiResult::Covered},
        {"the overlay's close control", true, true, true, "Overlay/Close", UiResult::Done},
        // What keeps a button from any click is said before what covers it.
        {"a hidden button under the overlay", false, true, true, "Canvas/Dialog/Yes",
         UiResult::Inactive},
        {"no such button", false, true, true, "Canvas/Gone", UiResult::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so each sets all three switches and clears the log instead of
        // relying on what the case before left behind. The path lookup has to find hidden objects
        // too, or a dialog hidden by one case couldn't be shown by the next.
        Show("Canvas/Dialog", c.dialogShown);
        dialog->blocksInput = c.dialogBlocks;
        Show("Overlay", c.overlayShown);
        log->seen.clear();
        EXPECT_EQ(engine::UiEvents::PointerClick(Rt(), c.path), c.result);
        // A result other than Done must also mean that no listener ran, so a click that is
        // reported as covered but still delivered fails here.
        const std::size_t want = c.result == UiResult::Done ? 1u : 0u;
        EXPECT_EQ(log->seen.size(), want);
    }
}

// A strip along the bottom that spans the window keeps its controls anchored left and right at
// the window's sides in a window of any shape; one that does not is the reference's width at
// the layout's scale, from its anchor.
class StripLayout : public testing_support::SceneFixture {};

TEST_F(StripLayout, ASpanningStripKeepsItsSideControlsAtTheWindowsSides) {
    using Sticks = std::pair<const engine::UIControl*, const engine::UIControl*>;
    Sticks spanning, plain;
    Build([&](engine::Runtime& rt) {
        engine::SceneObject& canvas = rt.CreateObject("Canvas");
        canvas.AddComponent<engine::PanelGroup>();
        auto strip = [&](const char* name, bool spans) {
            engine::SceneObject& o = rt.CreateObject(name, &canvas);
            auto& group = o.AddComponent<engine::PanelGroup>();
            // Both strips start at the window's bottom left corner with the same size, and differ
            // in `spansWidth` alone.
            group.rect = {{0, 0}, {0, 0}, {1280, 260}};
            group.spansWidth = spans;
            auto& left = rt.CreateObject("Left", &o).AddComponent<engine::Joystick>();
            left.rect = {{0, 0}, {140, 140}, {180, 180}};
            auto& right = rt.CreateObject("Right", &o).AddComponent<engine::Joystick>();
            // The centre is 400 in from the strip's right edge, so this stick shows where that
            // edge is. At the strip's own width of 1280 it lies at x 880.
            right.rect = {{1, 0}, {-400, 140}, {180, 180}};
            return Sticks{&left, &right};
        };
        plain = strip("Plain", false);
        spanning = strip("Spanning", true);  // over the other where the two coincide
    });
    const auto [spanLeft, spanRight] = spanning;
    const auto [plainLeft, plainRight] = plain;
    // Wide, narrow and upright windows, besides the reference shape. At a scale of 1 in a window
    // 1600 wide, for example, the spanning strip's right stick would be at x 1200 and the plain
    // one's still at 880.
    for (const engine::Vec2 window :
         {engine::Vec2(1280, 720), engine::Vec2(2400, 1080), engine::Vec2(1600, 720),
          engine::Vec2(800, 600), engine::Vec2(720, 1280)}) {
        SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
        const engine::UiLayout layout(window);
        const float s = layout.Scale();
        // The same for both strips, because their left edges coincide in any window.
        const engine::Vec2 left(140 * s, 140 * s);
        EXPECT_EQ(layout.RectOf(*spanLeft).Center(), left);
        EXPECT_EQ(layout.RectOf(*plainLeft).Center(), left);
        EXPECT_EQ(layout.RectOf(*spanRight).Center(), engine::Vec2(window.x - 400 * s, 140 * s));
        EXPECT_EQ(layout.RectOf(*plainRight).Center(), engine::Vec2((1280 - 400) * s, 140 * s));
        // Spanning moves the stick but doesn't stretch it: the size follows the scale alone and
        // stays square.
        EXPECT_EQ(layout.RectOf(*spanRight).Size(), engine::Vec2(180 * s));
        // The pointer reaches the stick where it is drawn.
        EXPECT_EQ(engine::ControlAt(Rt(), layout, layout.RectOf(*spanRight).Center()), spanRight);
    }
}

}  // namespace
