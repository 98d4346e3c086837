/*
 * Checks the car colour through its trip into the stored settings and back: one integer is
 * written, read as a colour, and worn by the shared car paint.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "content/Assets.h"
#include "engine/storage/StoredSettings.h"
#include "game/persistence/StoredSettingsKeys.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Vec4;

class CarColourKept : public testing_support::SceneFixture {};

// The stored colour comes from outside: only 0xRRGGBB values are colours; anything else is said
// once and the car wears its own colour.
TEST_F(CarColourKept, OnlyStoredValuesThatAreColoursAreWorn) {
    Build([](engine::Runtime&) {});
    engine::StoredSettings& settings = Rt().Settings();
    const Vec4 own{0.5f, 0.5f, 0.5f, 1.0f};
    struct Case {
        int stored;
        bool colour;
        Vec4 worn;
    };
    // Zero is black, not a missing value, and the low byte is blue. 0x1000000 is the first number
    // past 0xFFFFFF, so it marks the upper bound exactly.
    const Case cases[] = {
        {0, true, {0, 0, 0, 1}},
        {0xFFFFFF, true, {1, 1, 1, 1}},
        {0x0000FF, true, {0, 0, 1, 1}},
        {-1, false, own},
        {0x1000000, false, own},
        {INT_MAX, false, own},
        {INT_MIN, false, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Capture starts afresh for each case, so an error from one bad value is not counted
        // against the next.
        engine::Log::StartCapture();
        settings.SetInt(game::StoredSettingsKeys::kCarColour, c.stored);
        content::WearKeptCarColour(settings, own);
        EXPECT_EQ(content::CarPaint()->Color(), c.worn);
        EXPECT_EQ(Errors("is no colour"), c.colour ? 0 : 1);
    }
}

TEST_F(CarColourKept, AKeptColourReadsBackToTheByteAndOutOfRangeChannelsAreClamped) {
    Build([](engine::Runtime&) {});
    engine::StoredSettings& settings = Rt().Settings();
    // Channels round to the nearest byte: 0.196 * 255 = 49.98 is kept as 50, where truncation
    // would give 49. Alpha has no place in the integer, so 0.5 comes back as 1.
    content::KeepCarColour(settings, {0.196f, 0.2f, 0.898f, 0.5f});
    const Vec4 back = content::KeptCarColour(settings).value();
    EXPECT_NEAR(back.r, 50.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(back.g, 51.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(back.b, 229.0f / 255.0f, 1e-6f);
    EXPECT_EQ(back.a, 1.0f);
    // NaN fails ordinary range comparisons, so it needs its own check here; it must end as 0.
    content::KeepCarColour(settings, {-3.0f, 7.0f, std::nanf(""), 1.0f});
    EXPECT_EQ(content::KeptCarColour(settings).value(), Vec4(0, 1, 0, 1));
}

}  // namespace
