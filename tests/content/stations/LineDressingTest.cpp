// What stands round the stations the chain lifter works: the line through the station, the
// line's other cars and the parts in stock, drawn only.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/BuildOrder.h"
#include "content/GamePlayScene.h"
#include "content/stations/Station.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/flow/MainMenu.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::MeshRenderer;
using engine::SceneObject;
using engine::Vec3;

class LineDressing : public testing_support::SceneFixture {};

struct DressedStation {
    int level;
    const char* levelObject;
    /// Materials the stock on the floor must be drawn in besides the line's own.
    std::vector<std::string> stock;
};

// Each station the lifter works is dressed by one renderer that casts no shadow and holds
// nothing else: no collider, body or behaviour, no child. Its floor lies within the station's
// hazard stripes, the track runs under the station's car and past both ends of the lifter's
// view, and the stock is there.
TEST_F(LineDressing, EachLifterStationStandsOnTheLineWithItsStockAndNoneOfItPlays) {
    const std::vector<DressedStation> stations = {
        {0, "Welding", {}},
        {3, "Windscreen", {"pallet wood", "line car glass", "Rubber"}},
        {4, "Tyres", {"pallet wood", "Rubber", "line body steel"}},
    };
    for (const DressedStation& s : stations) {
        SCOPED_TRACE(s.levelObject);
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = s.level;
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
        Frames(2);
        SceneObject* level =
            Rt().FindPath(std::string(content::gameplay::kLevels) + "/" + s.levelObject);
        ASSERT_NE(level, nullptr);
        std::vector<const MeshRenderer*> dressing;
        for (const MeshRenderer* r : level->GetComponentsInChildren<MeshRenderer>(true)) {
            if (r->Owner().Name() == "LineDressing") dressing.push_back(r);
        }
        ASSERT_EQ(dressing.size(), 1u);
        const MeshRenderer& r = *dressing[0];
        const SceneObject& o = r.Owner();
        EXPECT_TRUE(o.ActiveInHierarchy());
        EXPECT_FALSE(r.castShadows);
        EXPECT_EQ(o.Components().size(), 1u) << "the dressing only draws";
        EXPECT_TRUE(o.Children().empty());
        ASSERT_EQ(r.MaterialCount(), r.mesh->SubMeshes().size());
        std::vector<std::string> materials;
        for (std::size_t i = 0; i < r.MaterialCount(); ++i) {
            materials.push_back(r.SharedMaterialAt(i)->name);
            EXPECT_GT(r.mesh->SubMeshes()[i].count, 0u) << materials.back();
        }
        for (const std::string& m : s.stock) {
            EXPECT_NE(std::find(materials.begin(), materials.end(), m), materials.end()) << m;
        }

        // In world space, beside the station's origin.
        const engine::Mat4 toWorld = o.LocalToWorld();
        Vec3 low(1e9f), high(-1e9f);
        for (const Vec3& v : r.mesh->Vertices()) {
            const Vec3 w =
                Vec3(toWorld * engine::Vec4(v, 1.0f)) - content::stations::StationOrigin(s.level);
            low = glm::min(low, w);
            high = glm::max(high, w);
        }
        EXPECT_GE(low.x, -0.5f * content::stations::kStationSpacing + 1.5f);
        EXPECT_LE(high.x, 0.5f * content::stations::kStationSpacing - 1.5f);
        EXPECT_GE(low.z, -9.8f);
        EXPECT_LE(high.z, 17.0f);
        EXPECT_GE(low.y, 0.0f) << "nothing under the floor";
        // The car stands on the line, which runs well past it both ways.
        const Vec3 car = Rt().FindPath(content::gameplay::kCar)->Position() -
                         content::stations::StationOrigin(s.level);
        EXPECT_LT(low.z, car.z - 7.0f);
        EXPECT_GT(high.z, car.z + 3.0f);
    }
}

}  // namespace
