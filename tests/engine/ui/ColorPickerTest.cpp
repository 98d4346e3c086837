/*
 * Tests a colour picker from its colour field up to setting it by scene path. The field is a unit
 * square with hue across and lightness up, and static functions map pointer to field point, field
 * point to colour and colour back to point. The scene tests put a picker under a panel and record
 * what its listeners receive. They check that the colour, the marker and the notifications stay in
 * step, and that a disabled, blocked or hidden control is left untouched.
 */
#include "engine/ui/ColorPicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/SceneFixture.h"

namespace {

using engine::ColorPicker;
using engine::Vec2;
using engine::Vec4;

void ExpectColor(const Vec4& got, const Vec4& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "component " << i;
}

TEST(ColorPickerField, HuesRunAcrossAndBrightnessUp) {
    struct Case {
        Vec2 point;
        Vec4 color;
    };
    // The pure hue sits at half height. Below it the colour fades to black by 2y, so yellow at
    // 0.25 is (0.5, 0.5, 0). Above it the colour mixes towards white by 2y - 1, so blue at 0.75 is
    // (0.5, 0.5, 1). The last two rows are bad input: (-3, 9) is clamped to (0, 1), which is
    // white, and a NaN hue counts as 0, which is red.
    const std::vector<Case> cases = {
        {{0.0f, 0.5f}, {1, 0, 0, 1}},
        {{1.0f / 6, 0.5f}, {1, 1, 0, 1}},
        {{1.0f / 3, 0.5f}, {0, 1, 0, 1}},
        {{0.5f, 0.5f}, {0, 1, 1, 1}},
        {{2.0f / 3, 0.5f}, {0, 0, 1, 1}},
        {{5.0f / 6, 0.5f}, {1, 0, 1, 1}},
        {{1.0f, 0.5f}, {1, 0, 0, 1}},
        {{1.0f / 6, 0.25f}, {0.5f, 0.5f, 0, 1}},
        {{2.0f / 3, 0.75f}, {0.5f, 0.5f, 1, 1}},
        {{0.3f, 0.0f}, {0, 0, 0, 1}},
        {{0.7f, 1.0f}, {1, 1, 1, 1}},
        {{-3.0f, 9.0f}, {1, 1, 1, 1}},
        {{std::nanf(""), 0.5f}, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        ExpectColor(ColorPicker::ColorAt(c.point), c.color);
        // Every colour of the field leads back to its own point (black and white aside, whose
        // hue is lost, and hue 1, which is hue 0).
        if (c.point.y > 0.0f && c.point.y < 1.0f && c.point.x >= 0.0f && c.point.x < 1.0f) {
            const Vec2 back = ColorPicker::FieldPointOf(c.color);
            EXPECT_NEAR(back.x, c.point.x, 1e-5f);
            EXPECT_NEAR(back.y, c.point.y, 1e-5f);
        }
    }
}

TEST(ColorPickerField, PointerMapsIntoTheFieldAndClampsAtItsEdges) {
    // A field drawn from (100, 50) with a size of 200 x 100 pixels, y up.
    const Vec2 min(100, 50);
    const Vec2 size(200, 100);
    struct Case {
        Vec2 pointer;
        Vec2 point;
    };
    // For example, (150, 125) is 50 of 200 across and 75 of 100 up, so (0.25, 0.75). The last two
    // pointers lie outside the field and land on its nearest corners.
    const std::vector<Case> cases = {
        {{100, 50}, {0, 0}},          {{300, 150}, {1, 1}}, {{200, 100}, {0.5f, 0.5f}},
        {{150, 125}, {0.25f, 0.75f}}, {{20, 400}, {0, 1}},  {{900, -40}, {1, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 p = ColorPicker::FieldPointAt(min, size, c.pointer);
        EXPECT_NEAR(p.x, c.point.x, 1e-6f) << c.pointer.x << ", " << c.pointer.y;
        EXPECT_NEAR(p.y, c.point.y, 1e-6f) << c.pointer.x << ", " << c.pointer.y;
    }
    // A field of no size still maps into [0, 1].
    const Vec2 p = ColorPicker::FieldPointAt(min, Vec2(0, 0), Vec2(500, 500));
    // The pointer is beyond the field's corner on both axes, so it maps to the far end and not to
    // the NaN or infinity a division by zero could give.
    EXPECT_EQ(p, Vec2(1, 1));
}

class ColorLog : public engine::Component {
public:
    std::vector<Vec4> seen;
    // Stores a copy, so the record does not depend on the event's argument after the call.
    void OnColor(const Vec4& c) { seen.push_back(c); }
};

class ColorPickerScene : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        Build([&](engine::Runtime& rt) {
            engine::SceneObject& canvas = rt.CreateObject("Canvas");
            // The panel sits on the picker's parent, so its settings govern the picker. The log is
            // on an object of its own, outside the panel.
            group = &canvas.AddComponent<engine::PanelGroup>();
            picker = &rt.CreateObject("Picker", &canvas).AddComponent<ColorPicker>();
            log = &rt.CreateObject("Log").AddComponent<ColorLog>();
            picker->onColorChanged.Add(engine::Listener<const Vec4&>(log, &ColorLog::OnColor));
        });
    }
    engine::PanelGroup* group = nullptr;
    ColorPicker* picker = nullptr;
    ColorLog* log = nullptr;
};

TEST_F(ColorPickerScene, ListenersHearEachRealChangeOnly) {
    picker->Pick(Vec2(1.0f / 3, 0.5f));
    picker->Pick(Vec2(1.0f / 3, 0.5f));  // the same colour again: no change
    picker->SetColor(Vec4(0, 1, 0, 1));  // still the same
    // Components are brought into range before they are stored: 2 becomes 1, while -1 and NaN
    // become 0. That gives red with alpha 0.5, the second notification.
    picker->SetColor(Vec4(2, -1, std::nanf(""), 0.5f));
    // Changes the colour silently, alpha included. The pick that follows therefore keeps alpha 1
    // and not the earlier 0.5, and it counts as a change from grey to red.
    picker->SetColorWithoutNotify(Vec4(0.2f, 0.2f, 0.2f, 1));
    picker->Pick(Vec2(0.0f, 0.5f));  // red, keeping the alpha
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(log->seen.size(), 3u);
    ExpectColor(log->seen[0], Vec4(0, 1, 0, 1));
    ExpectColor(log->seen[1], Vec4(1, 0, 0, 0.5f));
    ExpectColor(log->seen[2], Vec4(1, 0, 0, 1));
    ExpectColor(picker->Color(), Vec4(1, 0, 0, 1));
    // Exact comparison, since the marker takes the picked point as it was given.
    EXPECT_EQ(picker->Marker(), Vec2(0.0f, 0.5f));
    // A colour set directly moves the marker to its place in the field.
    picker->SetColor(Vec4(0, 0, 0.5f, 1));
    // Half-bright blue has hue 2/3 and lightness (0.5 + 0) / 2 = 0.25.
    EXPECT_NEAR(picker->Marker().x, 2.0f / 3, 1e-5f);
    EXPECT_NEAR(picker->Marker().y, 0.25f, 1e-5f);
}

TEST_F(ColorPickerScene, SetByPathObeysTheControlAndItsPanels) {
    struct Case {
        const char* name;
        const char* path;
        // The four flags are the control's own setting, the panel's two settings and whether the
        // picker's object is active. Each failing row spoils one thing, so its result has a single
        // cause.
        bool interactable, panelBlocks, panelInteractable, active;
        engine::UiResult result;
    };
    const std::vector<Case> cases = {
        {"reachable", "Canvas/Picker", true, true, true, true, engine::UiResult::Done},
        {"missing", "Canvas/None", true, true, true, true, engine::UiResult::NotFound},
        {"not a picker", "Canvas", true, true, true, true, engine::UiResult::NoControl},
        {"not interactable", "Canvas/Picker", false, true, true, true,
         engine::UiResult::NotInteractable},
        {"panel takes no input", "Canvas/Picker", true, false, true, true,
         engine::UiResult::Blocked},
        {"panel not interactable", "Canvas/Picker", true, true, false, true,
         engine::UiResult::NotInteractable},
        {"hidden", "Canvas/Picker", true, true, true, false, engine::UiResult::Inactive},
    };
    // Grows by 0.1 per case, so the attempted colour differs from the current one. With a fixed
    // colour, a write that should have been refused would go unnoticed.
    float blue = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four settings are written for each case, so nothing carries over from the one
        // before.
        picker->interactable = c.interactable;
        group->blocksInput = c.panelBlocks;
        group->interactable = c.panelInteractable;
        picker->Owner().SetActive(c.active);
        const Vec4 before = picker->Color();
        blue += 0.1f;
        EXPECT_EQ(engine::SetPickerColor(Rt(), c.path, Vec4(0, 0, blue, 1)), c.result);
        if (c.result == engine::UiResult::Done) {
            ExpectColor(picker->Color(), Vec4(0, 0, blue, 1));
        } else {
            // Exact equality: a refused call must leave the colour as it was, not merely close to
            // it.
            EXPECT_EQ(picker->Color(), before);
        }
    }
}

}  // namespace
