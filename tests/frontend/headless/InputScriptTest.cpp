/*
 * Tests the text scripts that drive the game's input, from parsing to their effect on a running
 * scene. The parse tests feed text through streams and check the commands, the session settings or
 * the error with its line number, and one formats commands and parses them back. The apply tests
 * build a scene, parse a script and call Apply with one frame number after another, then look at
 * the controls, the clicks and the log. Parse leaves the commands ordered by frame, whatever order
 * the lines had, while reports keep the line numbers of the text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "engine/input/VirtualInput.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "frontend/headless/Dump.h"
#include "frontend/headless/InputScript.h"
#include "tests/support/SceneFixture.h"

namespace {

using frontend::InputScript;

// The expected text is searched for within the error, so a case may give just the beginning of a
// message.
TEST(InputScriptParse, MalformedLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"1 press Fire1\n0 press Fire1\n", "line 2: expected a frame number"},
             Case{"x press Fire1\n", "line 1: expected a frame number"},
             Case{"# only a comment\n\n3 jump\n", "line 3: unknown command \"jump\""},
             Case{"2 axis ArmBase\n", "line 1: \"axis\" takes 2 argument(s), got 1"},
             Case{"2 axis ArmBase fast\n", "line 1: not a number: \"fast\""},
             Case{"2 axis ArmBase nan\n", "line 1: not a number"},
             Case{"2 press\n", "line 1: \"press\" takes 1 argument(s), got 0"},
             Case{"5\n", "line 1: missing a command"},
             Case{"1 timescale -1\n", "line 1: negative time scale"},
             Case{"1 colour Canvas/Picker 1 0\n", "line 1: \"colour\" takes 4 argument(s), got 3"},
             Case{"1 colour Canvas/Picker 1 0 1.5\n", "line 1: colour components run from 0 to 1"},
             Case{"1 colour Canvas/Picker -0.1 0 0\n", "line 1: colour components run from 0 to 1"},
             Case{"1 colour Canvas/Picker 1 inf 0\n", "line 1: not a number: \"inf\""},
             Case{"1 colour Canvas/Picker #ff0000\n", "line 1: \"colour\" takes 4 argument(s)"},
             Case{"1 axis \"Mouse X 1\n", "line 1: a quoted name has no closing quote"},
             Case{"1 axis \"\" 1\n", "line 1: a quoted name is empty"},
             Case{"1 jump\x1b[2J\n", "line 1: unknown command \"jump\\x1b[2J\""},
             Case{"1 frametime 0\n", "line 1: a frame time is above 0 and at most 1 second"},
             Case{"1 frametime 1.5\n", "line 1: a frame time is above 0 and at most 1 second"},
             Case{"1 frametime -0.01\n", "line 1: a frame time is above 0"},
             Case{"1 frametime\n", "line 1: \"frametime\" takes 1 argument(s), got 0"},
             Case{"1 window 1280\n", "line 1: \"window\" takes 2 argument(s), got 1"},
             Case{"1 window 0 720\n", "line 1: a window is 1 to 16384 whole pixels each way"},
             Case{"1 window 1280.5 720\n", "line 1: a window is 1 to 16384 whole pixels"},
             Case{"1 window 1280 20000\n", "line 1: a window is 1 to 16384 whole pixels"},
             Case{"1 down mouse 10 10\n", "line 1: a pointer is a whole number, not \"mouse\""},
             Case{"1 down 1.5 10 10\n", "line 1: a pointer is a whole number"},
             Case{"1 up 1 10\n", "line 1: \"up\" takes 3 argument(s), got 2"},
             Case{"1 move 1 10 2e6\n", "line 1: pointer positions run to +-1000000 pixels"},
             Case{"1 cancel 1\n", "line 1: \"cancel\" takes 0 argument(s), got 1"},
             Case{"1 key space\n", "line 1: no key named \"space\""},
             Case{"1 type 3\n", "line 1: no key has the code 3"},
             Case{"1 type 44.5\n", "line 1: no key has the code 44.5"},
             Case{"1 type 1e30\n", "line 1: no key has the code 1e30"},
             Case{"1 type -4\n", "line 1: no key has the code -4"},
             Case{"1 type SPACE\n", "line 1: not a number: \"SPACE\""},
             Case{"session seed 1 2\n", "line 1: \"session\" takes a key and a value"},
             Case{"session level 7\n", "line 1: the session's level runs from -1 to 6"},
             Case{"session seed -1\n", "line 1: the session's seed is a whole number"},
             Case{"session seed 4294967296\n", "line 1: the session's seed is a whole number"},
             Case{"session ads many\n", "line 1: the session's ads are house, test or none"},
             Case{"session autoplay touch\n", "line 1: the session's autoplay is direct"},
             Case{"session window 1\n", "line 1: the session's window is 1 to 16384 whole"},
             Case{"session window 0 720\n", "line 1: the session's window is 1 to 16384"},
             Case{"session screen 1\n", "line 1: unknown session key \"screen\""},
             Case{"1 focus sideways\n", "line 1: no focus action named \"sideways\""},
             Case{"1 focus\n", "line 1: \"focus\" takes 1 argument(s), got 0"},
             Case{"1 press Fire1\nsession seed 2\n",
                  "line 2: a session line comes before the first command"},
         }) {
        std::istringstream in(c.text);
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(in, &script, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

TEST(InputScriptParse, QuotedNamesMayHoldBlanks) {
    // The comment after "Fire 1" starts right at the closing quote, without a blank between them.
    std::istringstream in(
        "1 axis \"Mouse X\" 0.5\n2 press \"Fire 1\"# comment\n3 click Canvas/A\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(in, &script, &error)) << error;
    ASSERT_EQ(script.Commands().size(), 3u);
    EXPECT_EQ(script.Commands()[0].name, "Mouse X");
    EXPECT_EQ(script.Commands()[0].x, 0.5f);
    EXPECT_EQ(script.Commands()[1].name, "Fire 1");
    EXPECT_EQ(script.Commands()[2].name, "Canvas/A");
}

// What the window records is read back to the very same commands: every number exactly (the
// frame times decide the run), names with blanks quoted.
TEST(InputScriptParse, FormattedCommandsReadBackToTheSameCommands) {
    using Verb = frontend::InputCommand::Verb;
    // Sets the fields most verbs share. `text` and `id` keep their defaults and are filled in
    // afterwards for the verbs that use them.
    auto command = [](std::uint64_t frame, Verb verb, std::string name, float x = 0, float y = 0,
                      float z = 0) {
        frontend::InputCommand c;
        c.frame = frame;
        c.verb = verb;
        c.name = std::move(name);
        c.x = x;
        c.y = y;
        c.z = z;
        return c;
    };
    // Fractions such as 1/3 and 1e-7 would come back changed if they were written with too few
    // digits. The frames never go down, so the parsed commands can be compared with these index by
    // index.
    std::vector<frontend::InputCommand> commands = {
        command(1, Verb::FrameTime, "", 0.016666668f),
        command(2, Verb::FrameTime, "", 1e-4f),
        command(2, Verb::FrameTime, "", 0.0999999940f),
        command(3, Verb::Screen, "", 1920, 1080),
        command(3, Verb::Press, "Fire1"),
        command(3, Verb::Release, "Pointer"),
        command(4, Verb::Axis, "Mouse X", -12.3456789f),
        command(4, Verb::Axis, "ArmBase", 1.0f / 3.0f),
        command(5, Verb::Pointer, "", 639.99994f, 1e-7f),
        command(6, Verb::Cancel, ""),
        command(6, Verb::Key, "escape"),
        command(6, Verb::Focus, "previous"),
        command(6, Verb::Focus, "back"),
        command(7, Verb::Link, "Dialogs/RateUsDialog/Links"),
        command(8, Verb::Colour, "Canvas/Picker", 0.1f, 0.2f, 0.3f),
    };
    // Index 13 is the Link command, the one verb here with a second string. A command inserted
    // above it would shift the index.
    commands[13].text = "privacy";
    // The ids are a negative one, one of 2^40 that doesn't fit in 32 bits, and a small one, so a
    // narrower type on the way through the text would show.
    for (auto [verb, id] :
         {std::pair{Verb::Down, std::int64_t{-1}}, std::pair{Verb::Move, std::int64_t{1} << 40},
          std::pair{Verb::Up, std::int64_t{7}}}) {
        frontend::InputCommand c = command(9, verb, "", 123.456f, -0.5f);
        c.id = id;
        commands.push_back(c);
    }
    // Session lines have to come before the first command. There is no line for ads, so that
    // setting must read back as unset.
    std::string text =
        "session scene GamePlay\nsession level 0\nsession seed 42\nsession window 1000 640\n";
    for (const frontend::InputCommand& c : commands) text += InputScript::Format(c) + "\n";
    std::istringstream in(text);
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(in, &script, &error)) << error << "\n" << text;
    EXPECT_EQ(script.Session().scene, "GamePlay");
    EXPECT_EQ(script.Session().level, 0);
    EXPECT_EQ(script.Session().seed, 42u);
    EXPECT_FALSE(script.Session().ads);
    EXPECT_EQ(script.Session().window, engine::Vec2(1000, 640));
    EXPECT_TRUE(script.UsesFocus());
    // Stops the test here if the counts differ, because the loop below indexes both lists.
    ASSERT_EQ(script.Commands().size(), commands.size()) << text;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const frontend::InputCommand& want = commands[i];
        const frontend::InputCommand& got = script.Commands()[i];
        SCOPED_TRACE(InputScript::Format(want));
        EXPECT_EQ(got.frame, want.frame);
        EXPECT_EQ(got.verb, want.verb);
        // For these three verbs the pointer is identified by `id`, which is compared below, so the
        // name is left out of the comparison.
        const bool pointerEvent =
            want.verb == Verb::Down || want.verb == Verb::Move || want.verb == Verb::Up;
        if (!pointerEvent) EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.id, want.id);
        // Compared without a tolerance: a float has to survive the way through text bit for bit.
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.z, want.z);
    }
}

TEST(InputScriptParse, LongLinesAndEndlessInputAreRefused) {
    {
        std::istringstream in("1 press Fire1\n2 press " + std::string(5000, 'a') + "\n");
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(in, &script, &error));
        EXPECT_EQ(error, "line 2: longer than 4096 bytes");
    }
    // An endless stream of blank lines ends at the size limit, not at the end of memory.
    struct Endless : std::streambuf {
        // Hands out the same block of newlines each time and never reports an end, so reading
        // stops only when the parser gives up.
        int_type underflow() override {
            static char newlines[4096];
            std::fill(std::begin(newlines), std::end(newlines), '\n');
            setg(newlines, newlines, newlines + sizeof newlines);
            return '\n';
        }
    } endless;
    std::istream in(&endless);
    InputScript script;
    std::string error;
    EXPECT_FALSE(InputScript::Parse(in, &script, &error));
    // 16777216 bytes are 16 MiB, or 4096 of the blocks above.
    EXPECT_NE(error.find("the script is longer than 16777216 bytes"), std::string::npos) << error;

    // The process id in the name keeps test processes that run at the same time from making the
    // same FIFO.
    const std::string fifo = (std::filesystem::temp_directory_path() /
                              ("carfactory-script-fifo-" + std::to_string(::getpid())))
                                 .string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end. Both have
    // to be turned away by their file type, or the test could hang instead of failing.
    for (const std::string& path : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(InputScript::ParseFile(path, &script, &error));
        EXPECT_EQ(error, "cannot read " + path + ": not a regular file");
    }
    // Reached even after a mismatch, since the loop uses EXPECT, which doesn't leave the test.
    std::filesystem::remove(fifo);
}

TEST(InputScriptParse, LinesOfUpTo4096BytesAreTakenAndAZeroByteIsRefusedWherever) {
    // "1 press " and a name that fills the line to `bytes`, the newline not counted.
    const auto line = [](std::size_t bytes) { return "1 press " + std::string(bytes - 8, 'a'); };
    struct Case {
        const char* name;
        std::string text;
        const char* error;         // empty: taken
        std::size_t longName = 0;  // taken: the length of the long line's button name
    };
    // "1 press " takes 8 bytes, so a line of 4096 holds a name of 4088. A carriage return counts
    // towards the limit but not towards the name: 4095 bytes and "\r" are taken with a name of
    // 4087, and 4096 and "\r" are refused. The texts with a zero byte are given a length, as a
    // string built from the bare literal would end at the first zero.
    const std::vector<Case> cases = {
        {"4096 bytes", line(4096) + "\n2 press B\n", "", 4088},
        {"4096 bytes at the end without a newline", "2 press B\n" + line(4096), "", 4088},
        {"4096 bytes with the carriage return", line(4095) + "\r\n", "", 4087},
        {"4097 bytes", line(4097) + "\n", "line 1: longer than 4096 bytes"},
        {"4097 bytes at the end without a newline", "2 press B\n" + line(4097),
         "line 2: longer than 4096 bytes"},
        {"4097 bytes with the carriage return", line(4096) + "\r\n",
         "line 1: longer than 4096 bytes"},
        {"a comment of 4096 bytes", "# " + std::string(4094, 'c') + "\n", ""},
        {"a zero byte after a command", std::string("1 press A\0 2 press B\n", 22),
         "line 1: holds a zero byte"},
        {"a zero byte before a command", std::string("\0 1 press A\n", 12),
         "line 1: holds a zero byte"},
        {"a zero byte in a comment", std::string("1 press A\n# \0\n", 15),
         "line 2: holds a zero byte"},
        {"a zero byte on a line of its own", std::string("\n\0", 2), "line 2: holds a zero byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        InputScript script;
        std::string error;
        const bool taken = InputScript::Parse(in, &script, &error);
        // An error text marks a case that must be refused, and here the whole message has to
        // match.
        if (*c.error != '\0') {
            EXPECT_FALSE(taken);
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(taken) << error;
        // A taken case without a name length is the comment line, which yields no command to look
        // at.
        if (c.longName == 0) continue;
        ASSERT_FALSE(script.Commands().empty());
        // The long line is the first command even where it comes second in the text, because it is
        // for frame 1 and "2 press B" is for frame 2.
        EXPECT_EQ(script.Commands()[0].name, std::string(c.longName, 'a'));
    }
}

class InputScriptApply : public testing_support::SceneFixture {};

TEST_F(InputScriptApply, ClicksOnMissingPathsAreLoggedOnceAndCounted) {
    std::string text;
    // Each frame has one click, spread over 40 paths that don't exist: frames 1, 41 and 81 all
    // click Canvas/Missing1, for example.
    for (int frame = 1; frame <= 500; ++frame) {
        text += std::to_string(frame) + " click Canvas/Missing" + std::to_string(frame % 40) + "\n";
    }
    std::istringstream in(text);
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(in, &script, &error)) << error;
    for (std::uint64_t frame = 1; frame <= 500; ++frame) script.Apply(Rt(), frame);
    // The log stops at the cap, but the counter below goes on to 500. That way a long script can't
    // flood the log and the total is still known.
    EXPECT_EQ(Infos("not reached"), static_cast<int>(InputScript::kMaxUnreachedReports));
    EXPECT_EQ(Infos("input line 1: Canvas/Missing1 not reached: no object at that path"), 1);
    EXPECT_EQ(script.UnreachedCount(), 500u);
    // The total is written when asked for, so it has to come after the last Apply to cover the
    // whole script.
    script.ReportUnreached();
    EXPECT_EQ(Infos("input script: 500 commands did not reach their control"), 1);
}

TEST_F(InputScriptApply, CommandsApplyInTheirFrameInLineOrder) {
    std::istringstream in(
        "# frame verb args\n"
        "3 release Fire1   # out of order on purpose\n"
        "1 press Fire1\n"
        "1 axis ArmBase 0.5\n"
        "2 click Canvas/Missing\n"
        "2 timescale 0\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(in, &script, &error)) << error;
    // The highest frame in the script, although its line is the first command in the text.
    EXPECT_EQ(script.LastFrame(), 3u);
    // Apply comes before the frame is run, so that the frame sees the input. The button's press is
    // checked after that frame.
    script.Apply(Rt(), 1);
    Frames(1);
    EXPECT_TRUE(Rt().Input().GetButtonDown("Fire1"));
    EXPECT_EQ(Rt().Input().GetAxis("ArmBase"), 0.5f);
    script.Apply(Rt(), 2);
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
    EXPECT_EQ(Infos("input line 5: Canvas/Missing not reached: no object at that path"), 1);
    // Runs with the time scale at 0. Frames and input still go on, so the release in frame 3
    // arrives.
    Frames(1);
    script.Apply(Rt(), 3);
    Frames(1);
    EXPECT_TRUE(Rt().Input().GetButtonUp("Fire1"));
}

TEST_F(InputScriptApply, ColourSetsAPickerThatTakesInput) {
    engine::ColorPicker* picker = nullptr;
    Build([&](engine::Runtime& rt) {
        engine::SceneObject& canvas = rt.CreateObject("Canvas");
        picker = &rt.CreateObject("Picker", &canvas).AddComponent<engine::ColorPicker>();
    });
    std::istringstream in(
        "1 colour Canvas/Picker 0 0.5 1\n"
        "2 colour Canvas/Picker 1 0 0\n"
        "3 colour Canvas/Nothing 1 0 0\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(in, &script, &error)) << error;
    script.Apply(Rt(), 1);
    // The command gives red, green and blue, and alpha ends up as 1.
    EXPECT_EQ(picker->Color(), engine::Vec4(0, 0.5f, 1, 1));
    const nlohmann::ordered_json dump = frontend::DumpScene(Rt());
    // Without this flag, a dump that lacks the picker would pass, as the loop would then check
    // nothing.
    bool dumped = false;
    for (const auto& o : dump["objects"]) {
        if (o["path"] != "Canvas/Picker") continue;
        dumped = true;
        EXPECT_EQ(o["ui"]["color"], nlohmann::ordered_json::array({0.0, 0.5, 1.0, 1.0}));
    }
    EXPECT_TRUE(dumped);

    // A locked picker must keep the colour from frame 1, and the refused command is logged with
    // the reason.
    picker->interactable = false;
    script.Apply(Rt(), 2);
    EXPECT_EQ(picker->Color(), engine::Vec4(0, 0.5f, 1, 1));
    EXPECT_EQ(Infos("input line 2: Canvas/Picker not reached: the control is not interactable"), 1);
    script.Apply(Rt(), 3);
    EXPECT_EQ(Infos("input line 3: Canvas/Nothing not reached: no object at that path"), 1);
}

class ClickCount : public engine::Component {
public:
    void Count() { ++clicks; }
    int clicks = 0;
};

// A scripted click obeys the same covering as a pointer: the button is active and interactable,
// but the dialog's backdrop lies over its centre.
TEST_F(InputScriptApply, AClickUnderAnOpenDialogIsNotReached) {
    engine::Button* under = nullptr;
    ClickCount* count = nullptr;
    Build([&](engine::Runtime& rt) {
        count = &rt.CreateObject("Count").AddComponent<ClickCount>();
        engine::SceneObject& canvas = rt.CreateObject("Canvas");
        canvas.AddComponent<engine::PanelGroup>();
        under = &rt.CreateObject("Play", &canvas).AddComponent<engine::Button>();
        engine::SceneObject& dialog = rt.CreateObject("Dialog", &canvas);
        dialog.AddComponent<engine::PanelGroup>().rect.size = {1280, 720};
        // 560x420 around the centre, where the button sits as well, since neither sets an offset.
        // It is created after the button and so lies above it.
        rt.CreateObject("Backdrop", &dialog).AddComponent<engine::Image>().rect.size = {560, 420};
    });
    under->onClick.Add(engine::Listener<>(count, &ClickCount::Count));
    std::istringstream in("1 click Canvas/Play\n2 click Canvas/Play\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(in, &script, &error)) << error;
    script.Apply(Rt(), 1);
    EXPECT_EQ(count->clicks, 0);
    EXPECT_EQ(Infos("input line 1: Canvas/Play not reached: another control covers it"), 1);
    // Once the dialog is closed the same click reaches the button.
    Rt().FindPath("Canvas/Dialog")->SetActive(false);
    script.Apply(Rt(), 2);
    EXPECT_EQ(count->clicks, 1);
    // Still 1 from the covered click, as a click that arrives adds nothing.
    EXPECT_EQ(script.UnreachedCount(), 1u);
}

// Pointer lines press through the hit test of the screen they name: a press and release on a
// button clicks it, one that moves off it first, or is cancelled, clicks nothing. The frame
// time and the screen's size stay as set for the frames that follow.
TEST_F(InputScriptApply, PointerLinesPressThroughTheHitTestOfTheirScreen) {
    engine::Button* button = nullptr;
    ClickCount* count = nullptr;
    Build([&](engine::Runtime& rt) {
        count = &rt.CreateObject("Count").AddComponent<ClickCount>();
        engine::SceneObject& canvas = rt.CreateObject("Canvas");
        canvas.AddComponent<engine::PanelGroup>();
        button = &rt.CreateObject("Play", &canvas).AddComponent<engine::Button>();
        // On the reference screen the button spans x 540 to 740 and y 310 to 410, so the move to
        // (100, 100) in frame 2 leaves it.
        button->rect.size = {200, 100};
    });
    button->onClick.Add(engine::Listener<>(count, &ClickCount::Count));
    // The button sits at the centre: (640, 360) on the reference screen, (960, 540) on a
    // screen half as big again.
    std::istringstream in(
        "1 frametime 0.02\n"
        "1 down 3 640 360\n"
        "1 up 3 640 360\n"
        "2 down 3 640 360\n"
        "2 move 3 100 100\n"
        "2 up 3 100 100\n"
        "3 down -1 640 360\n"
        "3 cancel\n"
        "4 window 1920 1080\n"
        "4 down 5 960 540\n"
        "5 up 5 960 540\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(in, &script, &error)) << error;
    // The screen holds a plain pointer to this object, which has to outlive it. A press is
    // remembered here between Apply calls, so the one made in frame 4 can be released in frame 5.
    engine::ScreenPointer pointer;
    frontend::ScriptScreen screen;
    screen.pointer = &pointer;
    // Running totals after each frame. Frame 1 presses and releases on the button and gives 1.
    // Frame 2 moves off before the release and frame 3 cancels, so both stay at 1. Frame 4 only
    // presses, and the release in frame 5 makes it 2. At 1920x1080 the button spans x 810 to 1110,
    // so that last click also shows that the new size is used for the hit test.
    const int want[] = {1, 1, 1, 1, 2};
    for (std::uint64_t frame = 1; frame <= 5; ++frame) {
        script.Apply(Rt(), frame, &screen);
        EXPECT_EQ(count->clicks, want[frame - 1]) << "frame " << frame;
    }
    // Set in frame 1 and not touched by the four frames after it.
    EXPECT_EQ(screen.frameTime, 0.02f);
    EXPECT_TRUE(screen.sized);
    EXPECT_EQ(screen.size, engine::Vec2(1920, 1080));
    // The cancel in frame 3 has to end its press too, as no release for pointer -1 follows.
    EXPECT_FALSE(pointer.AnyDown());
}

}  // namespace
