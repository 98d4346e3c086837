/*
 * Pins down when renderers share a material and when they hold their own copy, and how a material
 * stores its colours. Reading through the shared calls leaves the slots alone, while reading
 * through the own calls replaces shared materials in the slots with private copies. Writing puts
 * the given references into the slots as they are. The fixture sets up two renderers with one
 * material in common, so that a change leaking from one to the other can be seen.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "tests/support/HeapWatch.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AssetRef;
using engine::Material;
using engine::MeshRenderer;
using engine::Vec4;

using Materials = std::vector<AssetRef<Material>>;

AssetRef<Material> MakeMaterial(const char* name, const Vec4& color) {
    auto m = std::make_shared<Material>(name);
    m->SetColor(color);
    return AssetRef<Material>(m);
}

class MaterialTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        Build([&](engine::Runtime& rt) {
            first = &rt.CreateObject("First").AddComponent<MeshRenderer>();
            second = &rt.CreateObject("Second").AddComponent<MeshRenderer>();
        });
        // The fixture keeps its own references, so the tests can compare slots with the originals
        // after a renderer has swapped them for copies.
        body = MakeMaterial("Body", Vec4(1, 0, 0, 1));
        trim = MakeMaterial("Trim", Vec4(0, 1, 0, 1));
        paint = MakeMaterial("Paint", Vec4(0, 0, 1, 1));
        // Trim fills two slots on purpose, to show that copies are made per slot and not per
        // material. Body is also in the second renderer, to show that it keeps the original.
        first->SetSharedMaterials({body, trim, trim});
        second->SetSharedMaterials({body});
    }

    MeshRenderer* first = nullptr;
    MeshRenderer* second = nullptr;
    AssetRef<Material> body, trim, paint;
};

TEST_F(MaterialTest, FirstReadOfOwnMaterialsCopiesEverySlotOnce) {
    const Materials own = first->GetMaterials();
    ASSERT_EQ(own.size(), 3u);
    for (const auto& m : own) {
        EXPECT_NE(m.Get(), body.Get());
        EXPECT_NE(m.Get(), trim.Get());
    }
    // Two slots that shared one material now hold two independent copies.
    EXPECT_NE(own[1].Get(), own[2].Get());
    EXPECT_EQ(own[0]->Color(), Vec4(1, 0, 0, 1));

    // Recolouring the copy must not reach the original, nor the other renderer that still uses it.
    own[0]->SetColor(Vec4(1, 1, 0, 1));
    EXPECT_EQ(body->Color(), Vec4(1, 0, 0, 1));
    EXPECT_EQ(second->GetSharedMaterial()->Color(), Vec4(1, 0, 0, 1));

    // Later reads hand out the same copies, and the shared view shows them too.
    EXPECT_EQ(first->GetMaterials(), own);
    EXPECT_EQ(first->GetSharedMaterials(), own);
}

TEST_F(MaterialTest, ReadingTheFirstMaterialCopiesOnlySlotZero) {
    const AssetRef<Material> own = first->GetMaterial();
    EXPECT_NE(own.Get(), body.Get());
    // Slot 1 still refers to the shared trim, so copying happens slot by slot and not for the
    // whole renderer at once.
    EXPECT_EQ(first->GetSharedMaterials()[1], trim);
    EXPECT_EQ(first->GetMaterial(), own);
}

TEST_F(MaterialTest, ArraysAreReadAndWrittenWhole) {
    Materials own = first->GetMaterials();
    own[2] = paint;
    // Changing the returned array changes nothing until it is written back.
    EXPECT_NE(first->GetSharedMaterials()[2], paint);
    first->SetMaterials(own);

    const Materials after = first->GetSharedMaterials();
    // Slot 0 already held the renderer's own copy, and writing the array back keeps that same
    // object and does not copy it again.
    EXPECT_EQ(after[0], own[0]);
    EXPECT_EQ(after[2], paint);

    // The written shared material is held as it is: later changes to it show here.
    paint->SetColor(Vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(first->GetSharedMaterials()[2]->Color(), Vec4(0.5f, 0.5f, 0.5f, 1));

    // Writing a different number of slots resizes the renderer.
    first->SetMaterials({paint});
    EXPECT_EQ(first->MaterialCount(), 1u);
}

TEST_F(MaterialTest, OwnCopyPutIntoAnotherRendererIsSharedUntilThatRendererReadsItsOwn) {
    const AssetRef<Material> tinted = first->GetMaterial();
    // The copy belongs to the first renderer. To the second it is a shared material like any
    // other: its shared view shows the black set below, and its first own read makes a new copy.
    second->SetMaterial(tinted);
    tinted->SetColor(Vec4(0, 0, 0, 1));
    EXPECT_EQ(second->GetSharedMaterial()->Color(), Vec4(0, 0, 0, 1));

    const AssetRef<Material> secondOwn = second->GetMaterial();
    EXPECT_NE(secondOwn.Get(), tinted.Get());
}

TEST_F(MaterialTest, CopiesReservedAheadTakeTheSlotsAsTheyAreAtTheFirstTouchWithNoAllocation) {
    // Makes the copies of the three current slots in advance. The next call makes room for the
    // four slots written under the heap watch.
    first->ReserveOwnCopies();
    first->ReserveSlots(4);
    // Changed after the reservation: the copies must show this, as copies made now would.
    trim->SetColor(Vec4(0.25f, 0.5f, 0.75f, 1));
    // A plain array declared outside the watched block: filling it needs no heap, and it keeps the
    // copies alive after SetMaterials has replaced the slots.
    AssetRef<Material> copies[3];
    {
        test_support::HeapWatch noHeap(0);  // any allocation throws
        // Taken by reference, because a vector returned or copied by value would allocate. This
        // call is the first touch, which puts the reserved copies into the slots.
        std::vector<AssetRef<Material>>& own = first->OwnMaterials();
        // The second bound avoids reading past the slots if there are fewer than three; the
        // remaining entries then stay empty and the checks below report it.
        for (std::size_t i = 0; i < 3 && i < own.size(); ++i) copies[i] = own[i];
        first->SetMaterials({paint, trim, trim, body});
    }
    // The checks wait until the watch has gone out of scope, since comparing or building strings
    // may allocate.
    EXPECT_NE(copies[0].Get(), body.Get());
    EXPECT_NE(copies[1].Get(), copies[2].Get());
    EXPECT_EQ(copies[1]->Color(), Vec4(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(copies[2]->name, "Trim (copy)");
    EXPECT_EQ(trim->Color(), Vec4(0.25f, 0.5f, 0.75f, 1));
    // Spent: a later copy of a slot is made the ordinary way.
    const Materials again = first->GetMaterials();
    // Slot 3 was written with the shared body after the reservation was used up, so this read
    // makes a fresh red copy of it.
    EXPECT_EQ(again[3]->Color(), Vec4(1, 0, 0, 1));
    EXPECT_NE(again[3].Get(), body.Get());
}

TEST_F(MaterialTest, EmptyRendererHasNoMaterial) {
    MeshRenderer* empty = nullptr;
    Build([&](engine::Runtime& rt) {
        empty = &rt.CreateObject("Empty").AddComponent<MeshRenderer>();
    });
    // With no slots there is nothing to copy: the reference tests as false and the array is empty.
    // Setting a shared material then creates the first slot.
    EXPECT_FALSE(empty->GetMaterial());
    EXPECT_TRUE(empty->GetMaterials().empty());
    empty->SetSharedMaterial(paint);
    EXPECT_EQ(empty->MaterialCount(), 1u);
}

TEST(MaterialColors, ByPropertyName) {
    Material m("Car");
    EXPECT_EQ(m.Color(), Vec4(1, 1, 1, 1));
    EXPECT_FALSE(m.HasColor("_EmissionColor"));
    // A colour that was never set reads as all zeros, so HasColor is what tells it apart from one
    // set to zeros. The main colour starts as white instead.
    EXPECT_EQ(m.GetColor("_EmissionColor"), Vec4(0, 0, 0, 0));

    const auto before = m.Version();
    m.SetColor("_EmissionColor", Vec4(0.1f, 0.2f, 0.3f, 1));
    // The named main colour and the unnamed calls work on the same entry, so Color() returns this
    // black below.
    m.SetColor(Material::kColor, Vec4(0, 0, 0, 1));
    EXPECT_GT(m.Version(), before);
    EXPECT_EQ(m.GetColor("_EmissionColor"), Vec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(m.Color(), Vec4(0, 0, 0, 1));
    ASSERT_EQ(m.Colors().size(), 2u);

    // A clone carries over the named colours as well, and from then on changes to either side stay
    // there.
    const auto copy = m.Clone();
    copy->SetColor(Vec4(1, 0, 0, 1));
    EXPECT_EQ(m.Color(), Vec4(0, 0, 0, 1));
    EXPECT_EQ(copy->GetColor("_EmissionColor"), Vec4(0.1f, 0.2f, 0.3f, 1));
}

}  // namespace
