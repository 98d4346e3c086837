// The controls overlay of each station, worked through the screen: it comes up on a station's
// first play (in runs that ask for it), a tap, GOT IT or a key puts it away, and the pause
// dialog's CONTROLS brings it back.
#include "content/ControlsHelp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/BuildOrder.h"
#include "content/LevelDialogs.h"
#include "engine/input/KeyLegend.h"
#include "engine/input/VirtualInput.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/ScreenFocus.h"
#include "frontend/headless/InputScript.h"
#include "game/assembly/GamePlayManager.h"
#include "game/flow/MainMenu.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/MouseOrbitScript.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace help = content::controls_help;
namespace dialogs = content::dialogs;

// Scripts are read from the source tree through a root fixed at compile time, so the tests play
// the committed files themselves.
const std::string kScripts = std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/";

// The helpers look objects up through Rt() on each call and keep no pointers, because Start
// replaces the runtime and anything found before it would belong to the old one.
class ControlsHelp : public testing_support::SceneFixture {
protected:
    // The level index is set before the load so that the scene opens on that station. One frame
    // has already run when this returns, which a test that counts a script's frames must allow
    // for.
    void Open(int level) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
        Frames(1);
    }
    // A new start of the game on the same data folder, asking for the overlay or not.
    void Start(bool firstPlayHelp, int level) {
        // The option goes in before Restart, so that the new runtime starts with it; set
        // afterwards it would come too late for the opening that follows.
        options.controlsOnFirstPlay = firstPlayHelp;
        Restart();
        Open(level);
    }
    // The path must name an object of the open scene, as the result of the lookup is used without
    // a check. A hidden panel still has to exist.
    bool Shown(const char* path) { return Rt().FindPath(path)->ActiveInHierarchy(); }
    // Builds the path from the prefix, the row's number and the column, so row 2 and "Keys" give
    // the prefix followed by "2/Keys". The row must exist: a -1 handed on from RowOf names no row.
    std::string Cell(int row, const char* column) {
        const std::string path = std::string(help::kRowPrefix) + std::to_string(row) + "/" + column;
        return Rt().FindPath(path)->GetComponent<engine::TextLabel>()->text;
    }
    std::string Title() {
        return Rt().FindPath(help::kTitle)->GetComponent<engine::TextLabel>()->text;
    }
    // Finds the row whose first column reads `control`, or -1.
    int RowOf(const std::string& control) {
        for (int i = 0; i < help::kRows; ++i) {
            if (Cell(i, "Control") == control) return i;
        }
        return -1;
    }
    // Clicks as a pointer would, so a button with something lying over it gives Covered and fails
    // here. The frame afterwards lets the click take effect before the caller looks at the screen.
    void Click(const char* path) {
        ASSERT_EQ(engine::UiEvents::PointerClick(Rt(), path), engine::UiResult::Done) << path;
        Frames(1);
    }
};

TEST_F(ControlsHelp, EachStationShowsItsControlsOnItsFirstPlayOnly) {
    struct Case {
        int level;
        const char* title;
        const char* control;  // a row it must have, with the pad's control
        const char* pad;
    };
    const Case cases[] = {
        {0, "CONTROLS: WELDING", "WELD, held", "right trigger"},
        {1, "CONTROLS: DOORS AND BONNET", "Left stick, left / right", "left stick"},
        {2, "CONTROLS: PAINT", "PAINT, held", "left trigger"},
        {3, "CONTROLS: WINDSCREEN AND BUMPERS", "Lifter's left stick, up / down", "left stick"},
        {4, "CONTROLS: TYRES", "Lifter's right stick, left", "right stick"},
        {5, "CONTROLS: TEST BENCH", "FUEL slider", "left shoulder, held"},
        {6, "CONTROLS: TEST DRIVE", "Accelerator, held", "right trigger"},
    };
    // One bit for each station shown so far, built up over the loop because the data folder
    // outlives each Start. After levels 0, 1 and 2 the stored value must be 1 + 2 + 4 = 7, and
    // after all seven 127.
    int seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The run that does not ask for the overlay comes first, and must not mark the station as
        // seen, or the run after it would not show the overlay either.
        Start(false, c.level);
        EXPECT_FALSE(Shown(help::kPanel)) << "not asked for: a scripted or headless run";
        Start(true, c.level);
        ASSERT_TRUE(Shown(help::kPanel));
        EXPECT_EQ(Title(), c.title);
        const int row = RowOf(c.control);
        ASSERT_GE(row, 0);
        EXPECT_EQ(Cell(row, "Keys"), "") << "a run with no window has no keys";
        EXPECT_EQ(Cell(row, "Pad"), c.pad);
        EXPECT_FALSE(Cell(row, "Does").empty());
        seen |= 1 << c.level;
        // Read before GOT IT is clicked: a station counts as seen once its overlay has come up,
        // not once it is put away.
        EXPECT_EQ(Rt().Settings().GetInt(help::kSeenKey), seen);

        // It covers the station: the keys work its GOT IT, not the machines.
        engine::ScreenFocus focus;
        focus.Update(Rt(), engine::UiLayout(engine::UiLayout::kReferenceSize));
        EXPECT_FALSE(focus.Playing());
        ASSERT_NE(focus.Focused(), nullptr);
        EXPECT_EQ(focus.Focused()->Owner().Path(), help::kDone);
        Click(help::kDone);
        EXPECT_FALSE(Shown(help::kPanel));

        // A fresh runtime on the same data folder, so the overlay can stay away only because of
        // what was stored.
        Start(true, c.level);
        EXPECT_FALSE(Shown(help::kPanel)) << "the second play of a station";
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ControlsHelp, ItNamesTheKeysTheKeyMapNamesAndFollowsThemWhenBoundAnew) {
    using Way = engine::KeyLegend::Way;
    // As the window's key map names its keys before the first frame. The legend is the
    // runtime's, and Start makes a new runtime: looked up at each use.
    const auto bind = [&](const char* weld, const char* left, const char* right) {
        engine::KeyLegend& legend = Rt().Input().Legend();
        // Clearing first makes a second call replace the earlier keys, so that X stands alone in
        // its cell and not beside SPACE.
        legend.Clear();
        legend.Add("Fire1", Way::Button, weld);
        // An axis has a key for each way. The overlay joins the two with the negative one first,
        // which is why "A" and "D" read "A / D" below.
        legend.Add("ArmBase", Way::Negative, left);
        legend.Add("ArmBase", Way::Positive, right);
        legend.Add("Escape", Way::Button, "ESCAPE");
    };
    Start(false, 0);
    bind("SPACE", "A", "D");
    Click(dialogs::kPauseButton);
    Click(help::kPauseEntry);
    ASSERT_TRUE(Shown(help::kPanel));
    EXPECT_EQ(Cell(RowOf("WELD, held"), "Keys"), "SPACE");
    EXPECT_EQ(Cell(RowOf("Left stick, left / right"), "Keys"), "A / D");
    EXPECT_EQ(Cell(RowOf("PAUSE"), "Keys"), "ESCAPE");
    EXPECT_EQ(Cell(RowOf("Right stick, up / down"), "Keys"), "") << "no key named for it";
    // The keys change while the overlay is up, and one frame must be enough for its cells to
    // follow without its being opened again.
    bind("X", "J", "L");
    Frames(1);
    EXPECT_EQ(Cell(RowOf("WELD, held"), "Keys"), "X");
    EXPECT_EQ(Cell(RowOf("Left stick, left / right"), "Keys"), "J / L");
}

TEST_F(ControlsHelp, ATapAKeyOrGotItPutsItAwayAndThePauseDialogsEntryBringsItBack) {
    Start(false, 0);
    // Each case is a press and its release. The lambdas capture nothing, so they convert to plain
    // function pointers and take the input as an argument.
    struct Case {
        const char* name;
        void (*put)(engine::VirtualInput&);
        void (*lift)(engine::VirtualInput&);
    };
    const Case cases[] = {
        {"a tap",
         [](engine::VirtualInput& i) { i.SetButton(engine::VirtualInput::kPointerButton, true); },
         [](engine::VirtualInput& i) { i.SetButton(engine::VirtualInput::kPointerButton, false); }},
        {"Escape",
         [](engine::VirtualInput& i) { i.SetButton(engine::VirtualInput::kEscape, true); },
         [](engine::VirtualInput& i) { i.SetButton(engine::VirtualInput::kEscape, false); }},
        {"the weld key", [](engine::VirtualInput& i) { i.SetButton("Fire1", true); },
         [](engine::VirtualInput& i) { i.SetButton("Fire1", false); }},
        {"a stick's key", [](engine::VirtualInput& i) { i.SetAxis("ArmBase", 1.0f); },
         [](engine::VirtualInput& i) { i.SetAxis("ArmBase", 0.0f); }},
    };
    // This reference may be kept through the whole test because no Start or Restart follows it.
    engine::VirtualInput& input = Rt().Input();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(dialogs::kPauseButton);
        ASSERT_TRUE(Shown(dialogs::kPause));
        Click(help::kPauseEntry);
        ASSERT_TRUE(Shown(help::kPanel)) << "shown again though it was seen";
        EXPECT_EQ(Title(), "CONTROLS: WELDING");
        // The dialog under it takes nothing while it shows.
        EXPECT_EQ(engine::UiEvents::PointerClick(Rt(), dialogs::kPauseResume),
                  engine::UiResult::Covered);
        Frames(5);
        EXPECT_TRUE(Shown(help::kPanel)) << "it waits for the player";
        c.put(input);
        Frames(1);
        EXPECT_FALSE(Shown(help::kPanel));
        // The release gets a frame of its own before the next round, since an input still held
        // when the overlay opens would not count as a new press.
        c.lift(input);
        Frames(1);
        // One press takes away one layer: the Escape, tap or key that closed the overlay must not
        // work the pause dialog under it as well.
        ASSERT_TRUE(Shown(dialogs::kPause)) << "back on the pause dialog";
        Click(dialogs::kPauseResume);
        EXPECT_EQ(Rt().TimeScale(), 1.0f);
    }

    // A key already held when it comes up does not put it away; pressed again it does.
    input.SetAxis("ArmBase", 1.0f);
    Frames(1);
    Click(dialogs::kPauseButton);
    Click(help::kPauseEntry);
    Frames(3);
    EXPECT_TRUE(Shown(help::kPanel));
    // The release needs its own frame to be noticed. The push that follows goes the other way, to
    // -1, so either direction of a stick counts as a press.
    input.SetAxis("ArmBase", 0.0f);
    Frames(1);
    input.SetAxis("ArmBase", -1.0f);
    Frames(1);
    EXPECT_FALSE(Shown(help::kPanel));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ControlsHelp, TheCommittedScriptPutsItAwayAndBringsItBackOverThePauseDialog) {
    Start(true, 0);
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(frontend::InputScript::ParseFile(kScripts + "controls_help.txt", &script, &error))
        << error;
    // What must be on screen once the frame untilFrame has run; the frames leading up to it are
    // not checked.
    struct Step {
        int untilFrame;
        bool overlay, pause;
    };
    const Step steps[] = {{59, true, false}, {89, false, false}, {119, false, true},
                          {149, true, true}, {179, false, true}, {200, false, false}};
    int frame = 1;  // the first frame ran as the scene opened
    for (const Step& s : steps) {
        SCOPED_TRACE(s.untilFrame);
        while (frame < s.untilFrame) {
            // The counter goes up before it is used, so the first frame applied here is 2. Input
            // goes in ahead of the frame that is to see it.
            script.Apply(Rt(), static_cast<std::uint64_t>(++frame));
            Rt().Frame(1.0f / 60.0f);
        }
        EXPECT_EQ(Shown(help::kPanel), s.overlay);
        EXPECT_EQ(Shown(dialogs::kPause), s.pause);
    }
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    EXPECT_EQ(Infos("not reached"), 0);
}

TEST_F(ControlsHelp, TheLiftersTravelIsNamedAsItLooksFromTheCamera) {
    Start(false, 3);  // the windscreen: the lifter alone
    game::GamePlayManager* gp = game::GamePlayManager::Instance();
    ASSERT_NE(gp, nullptr);
    const engine::SceneObject& lifter = gp->gpItems.chainLifter->Owner();
    game::MouseOrbitScript& camera = *gp->gpItems.camera;
    const engine::Vec3 f = lifter.Forward();
    // The heading in degrees, measured from +z towards +x: a forward of (0, 0, 1) gives 0 and (1,
    // 0, 0) gives 90.
    const float lifterYaw = glm::degrees(std::atan2(f.x, f.z));
    Click(dialogs::kPauseButton);
    Click(help::kPauseEntry);
    ASSERT_TRUE(Shown(help::kPanel));
    struct Case {
        float yaw;  // the camera's, from the lifter's heading
        const char* up;
        const char* right;
    };
    // At 0 the camera looks along the lifter's heading, so up leads away. Turned 90, it has the
    // lifter's forward on its left and the lifter's right straight ahead, hence "to your left" for
    // up and "away from you" for right.
    const Case cases[] = {
        {0, "moves the lifter away from you", "moves the lifter to your right"},
        {180, "moves the lifter towards you", "moves the lifter to your left"},
        {90, "moves the lifter to your left", "moves the lifter away from you"},
        {-90, "moves the lifter to your right", "moves the lifter towards you"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        // The overlay stays open from case to case, so its wording has to follow the camera while
        // it shows and not just when it opens.
        camera.x = lifterYaw + c.yaw;
        Frames(2);
        EXPECT_EQ(Cell(RowOf("Lifter's right stick, up"), "Does"), c.up);
        EXPECT_EQ(Cell(RowOf("Lifter's right stick, right"), "Does"), c.right);
        const std::string down = Cell(RowOf("Lifter's right stick, down"), "Does");
        const std::string left = Cell(RowOf("Lifter's right stick, left"), "Does");
        // Down and left are checked only for differing from their opposites, which catches one
        // text being used for both ways of a stick.
        EXPECT_NE(down, c.up);
        EXPECT_NE(left, c.right);
    }
}

}  // namespace
