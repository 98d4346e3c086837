/*
 * Tests four small scene components in a running scene: a link table that opens addresses, an
 * event relay, a panel that swaps ad banners and a camera that paints a texture. Each test creates
 * its objects inside Build, runs Frames so that start and update work takes place, acts on the
 * scene, and then checks the effect from outside through opened addresses, logged infos, visible
 * ads or texels. Pointers taken inside Build are used after it, so those objects must stay alive
 * until the test ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/LinkLabel.h"
#include "game/ads/AdsManagerAR.h"
#include "game/flow/SceneHelpers.h"
#include "packages/adsdk/AdOverlay.h"
#include "packages/adsdk/AdSdk.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

class SceneHelpers : public testing_support::SceneFixture {
protected:
    // The list grows over a whole test, so callers compare its size before and after a click.
    const std::vector<std::string>& Opened() { return Rt().GetPlatform().OpenedAddresses(); }
};

// Matching is case-sensitive and the first hit wins: "Store" passes over the lowercase entry at
// index 0 and opens index 1, not the duplicate at index 2. A link with no entry is still logged
// but opens nothing.
TEST_F(SceneHelpers, HrefManagerOpensTheFirstExactMatchUntilItIsDisabled) {
    SceneObject* links = nullptr;
    Build([&](engine::Runtime& rt) {
        links = &rt.CreateObject("Links");
        links->AddComponent<engine::LinkLabel>().text =
            "<link=\"Store\">store</link> <link=\"help\">help</link> <link=\"none\">x</link>";
        links->AddComponent<game::HrefManager>().hyperLinkDetails = {
            {"store", "https://lower.example/"},
            {"Store", "https://first.example/"},
            {"Store", "https://second.example/"},
            {"help", "https://help.example/"},
        };
    });
    // The manager begins to listen in its start, so a frame has to pass before the first click.
    Frames(1);
    struct Case {
        const char* link;
        const char* opened;  // null: nothing opens
    };
    const Case cases[] = {
        {"Store", "https://first.example/"},
        {"help", "https://help.example/"},
        {"none", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::size_t before = Opened().size();
        ASSERT_EQ(engine::ClickLink(Rt(), "Links", c.link), engine::UiResult::Done);
        EXPECT_EQ(Infos(std::string("Click on the ") + c.link), 1);
        ASSERT_EQ(Opened().size(), before + (c.opened != nullptr ? 1 : 0));
        if (c.opened != nullptr) {
            EXPECT_EQ(Opened().back(), c.opened);
        }
    }

    // Its start does not run again, so after a disable it no longer listens.
    links->SetActive(false);
    links->SetActive(true);
    Frames(1);
    const std::size_t before = Opened().size();
    // The click still reports Done because the label is active again; only the manager no longer
    // reacts.
    ASSERT_EQ(engine::ClickLink(Rt(), "Links", "help"), engine::UiResult::Done);
    EXPECT_EQ(Opened().size(), before);
    // This one entry dates from the loop above, so the second click on the link was not even
    // logged.
    EXPECT_EQ(Infos("Click on the help"), 1);
}

// Two clicks on one link must give two log entries, so repeats are not merged, and a lookup in an
// empty table ends without opening anything.
TEST_F(SceneHelpers, HrefManagerWithAnEmptyTableOnlyLogs) {
    Build([&](engine::Runtime& rt) {
        SceneObject& o = rt.CreateObject("Links");
        o.AddComponent<engine::LinkLabel>().text = "<link=\"a\">a</link>";
        o.AddComponent<game::HrefManager>();
    });
    Frames(1);
    ASSERT_EQ(engine::ClickLink(Rt(), "Links", "a"), engine::UiResult::Done);
    ASSERT_EQ(engine::ClickLink(Rt(), "Links", "a"), engine::UiResult::Done);
    EXPECT_EQ(Infos("Click on the a"), 2);
    EXPECT_TRUE(Opened().empty());
}

// Notes each callback of an OnEvent into one journal.
class Journal : public engine::Component {
public:
    std::vector<std::string> entries;
    void Start() { entries.push_back("start"); }
    void Enable() { entries.push_back("enable"); }
    void Disable() { entries.push_back("disable"); }
};

TEST_F(SceneHelpers, OnEventFiresEnableBeforeStartAndAtEveryChange) {
    SceneObject* o = nullptr;
    Journal* journal = nullptr;
    Build([&](engine::Runtime& rt) {
        journal = &rt.CreateObject("Journal").AddComponent<Journal>();
        o = &rt.CreateObject("Relay");
        auto& e = o->AddComponent<game::OnEvent>();
        // The listeners are attached after AddComponent, yet the first enable is expected in the
        // journal, so enable must not fire before the Build batch has finished.
        e.start.Add({journal, &Journal::Start});
        e.onEnable.Add({journal, &Journal::Enable});
        e.onDisable.Add({journal, &Journal::Disable});
    });
    Frames(1);
    o->SetActive(false);
    o->SetActive(true);
    Frames(1);
    // There is one start between two enables: switching the object back on repeats enable but not
    // start.
    const std::vector<std::string> want = {"enable", "start", "disable", "enable"};
    EXPECT_EQ(journal->entries, want);
}

TEST_F(SceneHelpers, MediumRectanglePanelSwapsTheBannersAndAsksForTheRewardedAd) {
    adsdk::Settings settings;
    settings.network = adsdk::Network::Test;
    adsdk::Install(Rt(), settings);
    SceneObject* panel = nullptr;
    Build([&](engine::Runtime& rt) {
        rt.CreateObject("AdsManager").AddComponent<game::AdsManagerAR>();
        panel = &rt.CreateObject("Panel");
        panel->AddComponent<game::oneneableadsrect>();
        // Hidden within the batch, so that the panel's enable work first happens at the
        // SetActive(true) below, when a top banner is already up to be replaced.
        panel->SetActive(false);
    });
    auto visible = [&](adsdk::AdPosition at) {
        // Counts banners only, at one position, and asks for the visible ads afresh on every call.
        int n = 0;
        for (const auto& v : adsdk::VisibleAds(Rt())) {
            n += v.format == adsdk::AdFormat::Banner && v.position == at ? 1 : 0;
        }
        return n;
    };
    Frames(4);  // initialised, and the three automatic loads in
    game::AdsManagerAR::Instance()->ShowSimpleBanner();
    Frames(1);
    ASSERT_EQ(visible(adsdk::AdPosition::Top), 1);

    panel->SetActive(true);
    Frames(1);
    EXPECT_EQ(visible(adsdk::AdPosition::Top), 0);
    EXPECT_EQ(visible(adsdk::AdPosition::BottomRight), 1);

    panel->SetActive(false);
    Frames(1);
    // No ad of any format may remain, so closing the panel does not bring the top banner back.
    EXPECT_TRUE(adsdk::VisibleAds(Rt()).empty());
    // Nothing asked for a rewarded ad before, so asking to show one only logs.
    EXPECT_EQ(Infos("Rewarded ad is not ready yet."), 1);
}

// A board seen from straight above through a camera whose pointer ray meets it at texture
// coordinate `uv`.
struct PaintCase {
    const char* name;
    // Chosen to fall inside a texel rather than on its edge: 0.502 * 256 = 128.5 gives column 128
    // and 0.252 * 128 = 32.3 gives row 32, so small rounding errors in the ray do not change the
    // result.
    Vec2 uv;
    bool held;
    bool meshCollider;
    int column;  // -1: nothing painted
    int row;
};

TEST_F(SceneHelpers, ExampleClassPaintsTheTexelUnderTheHeldPointer) {
    const PaintCase cases[] = {
        {"quarter", {0.502f, 0.252f}, true, true, 128, 32},
        {"near a corner", {0.1f, 0.9f}, true, true, 25, 115},
        {"pointer up", {0.502f, 0.252f}, false, true, -1, -1},
        {"box collider", {0.502f, 0.252f}, true, false, -1, -1},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Width and height differ so that swapped axes or sizes would land on another texel.
        auto texture = std::make_shared<engine::Texture2D>(256, 128, "Board");
        auto material = std::make_shared<engine::Material>("Board");
        material->mainTexture = std::shared_ptr<engine::Texture>(texture);
        Build([&](engine::Runtime& rt) {
            // 4 by 4 units at the origin: u runs with x, v with z.
            SceneObject& board = rt.CreateObject("Board");
            auto& r = board.AddComponent<engine::MeshRenderer>();
            r.mesh = engine::Mesh::Plane(4, 4, 8);
            r.SetSharedMaterial(material);
            if (c.meshCollider) {
                board.AddComponent<engine::MeshCollider>().SetMesh(r.mesh);
            } else {
                // The ray still meets a collider over the same area, but a box must not lead to
                // painting.
                board.AddComponent<engine::BoxCollider>().SetSize({4, 0.01f, 4});
            }
            SceneObject& eye = rt.CreateObject("Eye");
            // Places the eye right above the wanted point: u = 0.502 gives x = 0.008 and v = 0.252
            // gives z = -0.992. With the pointer at the centre of the 1280 x 720 viewport, the ray
            // runs straight down from there.
            eye.SetPosition({-2 + 4 * c.uv.x, 5, -2 + 4 * c.uv.y});
            // Forward serves as the up direction, because a vertical up would be parallel to this
            // view.
            eye.LookAt(Vec3(eye.Position().x, 0, eye.Position().z), engine::kForward);
            eye.AddComponent<engine::Camera>().viewportSize = {1280, 720};
            eye.AddComponent<game::ExampleClass>();
        });
        Rt().Input().SetPointerPosition({640, 360});
        Rt().Input().SetButton(engine::VirtualInput::kPointerButton, c.held);
        const std::uint64_t version = texture->Version();
        Frames(2);
        int painted = 0;
        for (int y = 0; y < texture->Height(); ++y) {
            for (int x = 0; x < texture->Width(); ++x) {
                // Opaque black is the paint colour, so the count relies on a new texture holding
                // no such texel. Where nothing should be painted, the -1 coordinates make any
                // black texel fail as well.
                if (texture->GetPixel(x, y) == Vec4(0, 0, 0, 1)) {
                    ++painted;
                    EXPECT_EQ(x, c.column);
                    EXPECT_EQ(y, c.row);
                }
            }
        }
        // The texel is written into the shared texture itself, and published.
        EXPECT_EQ(painted, c.column >= 0 ? 1 : 0);
        EXPECT_EQ(texture->Version() > version, c.column >= 0);
    }
}

}  // namespace
