/*
 * Covers pixel writes on a texture: where coordinates outside it land, when writes become visible
 * as a new version, and how pixels lie in memory. The wrap cases write one black pixel into a
 * small white texture and then scan all of it, so a stray second write fails as well as a
 * misplaced one.
 */
#include <gtest/gtest.h>

#include "engine/core/ContentError.h"
#include "engine/render/Texture.h"

namespace {

using engine::Texture2D;
using engine::TextureWrap;
using engine::Vec4;

struct WrapCase {
    TextureWrap wrap;
    int x, y;          // written
    int readX, readY;  // where the write lands
};

class TextureWrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(TextureWrapTest, CoordinatesOutsideFollowTheWrapRule) {
    Texture2D tex(4, 2);
    tex.wrapMode = GetParam().wrap;
    tex.SetPixel(GetParam().x, GetParam().y, Vec4(0, 0, 0, 1));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool written = x == GetParam().readX && y == GetParam().readY;
            EXPECT_EQ(tex.GetPixel(x, y), written ? Vec4(0, 0, 0, 1) : Vec4(1, 1, 1, 1))
                << x << "," << y;
        }
    }
}

// On a 4 by 2 texture, Repeat takes (4, 2) to (0, 0) and x = -1 to 3, where a plain % would leave
// -1. Clamp takes (4, 2) to the last pixel (3, 1) and x = -5 to 0.
INSTANTIATE_TEST_SUITE_P(Cases, TextureWrapTest,
                         testing::Values(WrapCase{TextureWrap::Repeat, 1, 1, 1, 1},
                                         WrapCase{TextureWrap::Repeat, 4, 2, 0, 0},
                                         WrapCase{TextureWrap::Repeat, -1, 0, 3, 0},
                                         WrapCase{TextureWrap::Clamp, 4, 2, 3, 1},
                                         WrapCase{TextureWrap::Clamp, -5, 0, 0, 0}));

TEST(Texture, ApplyPublishesWrites) {
    Texture2D tex(256, 128, "Canvas");
    const auto uploaded = tex.Version();
    tex.SetPixel(128, 32, Vec4(0, 0, 0, 1));
    EXPECT_EQ(tex.Version(), uploaded);
    tex.Apply();
    EXPECT_GT(tex.Version(), uploaded);
    // Row 32 from the bottom, column 128, four bytes per pixel.
    const std::size_t at = (32 * 256 + 128) * 4;
    // The offset is (8192 + 128) * 4 = 33280. Red there is 0, alpha three bytes on is 255, and the
    // next byte is the red of the neighbouring pixel, still white.
    EXPECT_EQ(tex.Pixels()[at], 0);
    EXPECT_EQ(tex.Pixels()[at + 3], 255);
    EXPECT_EQ(tex.Pixels()[at + 4], 255);
}

TEST(Texture, NeedsAPositiveSize) {
    EXPECT_THROW(Texture2D(0, 4), engine::ContentError);
}

}  // namespace
