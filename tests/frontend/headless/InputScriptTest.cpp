#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/VirtualInput.h"
#include "engine/ui/Controls.h"
#include "frontend/headless/InputScript.h"
#include "tests/support/SceneFixture.h"

namespace {

using frontend::InputScript;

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
         }) {
        std::istringstream in(c.text);
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(in, &script, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

class InputScriptApply : public testing_support::SceneFixture {};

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
    EXPECT_EQ(script.LastFrame(), 3u);
    script.Apply(Rt(), 1);
    Frames(1);
    EXPECT_TRUE(Rt().Input().GetButtonDown("Fire1"));
    EXPECT_EQ(Rt().Input().GetAxis("ArmBase"), 0.5f);
    script.Apply(Rt(), 2);
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
    EXPECT_EQ(Infos("input line 5: Canvas/Missing not reached: no object at that path"), 1);
    Frames(1);
    script.Apply(Rt(), 3);
    Frames(1);
    EXPECT_TRUE(Rt().Input().GetButtonUp("Fire1"));
}

}  // namespace
