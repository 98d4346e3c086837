#pragma once

#include <initializer_list>

#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

/// Draws a mesh with one material per slot (slot i draws submesh i). Drawn while enabled and
/// its object is active. Materials are shared assets; the first read of the renderer's own
/// materials replaces every slot that holds a material this renderer did not make with its own
/// copy, so later changes to them touch only this renderer. Material arrays are read and
/// written whole: changing an entry of a returned array changes nothing until it is written.
class MeshRenderer : public Component {
public:
    /// The shared mesh drawn.
    AssetRef<Mesh> mesh;
    /// Whether it is drawn into the key light's shadow map (the hall around the work, lit
    /// but shading nothing, is not).
    bool castShadows = true;

    /// Number of material slots.
    std::size_t MaterialCount() const { return materials_.size(); }

    /// The slots as they are, shared or own.
    std::vector<AssetRef<Material>> GetSharedMaterials() const { return materials_; }
    /// Writes the slots whole, keeping each material as it is.
    void SetSharedMaterials(std::vector<AssetRef<Material>> materials);
    /// The material in slot `index` as it is, or null (drawing reads it without copying).
    const Material* SharedMaterialAt(std::size_t index) const {
        return index < materials_.size() ? materials_[index].Get() : nullptr;
    }
    /// Slot 0, or empty when there are no slots.
    AssetRef<Material> GetSharedMaterial() const;
    /// Puts a material into slot 0, adding the slot when there is none.
    void SetSharedMaterial(AssetRef<Material> material);

    /// The renderer's own materials, copying each slot it does not own yet.
    std::vector<AssetRef<Material>> GetMaterials() { return OwnMaterials(); }
    /// The same slots in place, with no copy of the list: a slot written through it is kept
    /// as it is, as SetMaterials keeps it.
    std::vector<AssetRef<Material>>& OwnMaterials();
    /// Writes the slots whole; materials written here are kept as they are (a copy this
    /// renderer made stays its own; any other material is copied on the next GetMaterials).
    void SetMaterials(std::vector<AssetRef<Material>> materials);
    /// The same from a braced list, written into the slots' room in place.
    void SetMaterials(std::initializer_list<AssetRef<Material>> materials) {
        materials_.assign(materials);
    }
    /// Makes now, ahead of time, the copies that the first touch of the own materials takes,
    /// so that touch allocates nothing: a level that tints these slots during play calls it
    /// as it starts. The copies are filled from the slots as they are at the touch, so what
    /// the renderer shows is the same as without it.
    void ReserveOwnCopies();
    /// Room for `count` slots, so that writing that many later allocates nothing.
    void ReserveSlots(std::size_t count) { materials_.reserve(count); }
    /// The own copy in slot 0, or empty when there are no slots.
    AssetRef<Material> GetMaterial();
    /// Puts a material into slot 0, as SetSharedMaterial does.
    void SetMaterial(AssetRef<Material> material) { SetSharedMaterial(std::move(material)); }

private:
    // Replaces a slot's material with this renderer's own copy unless it already is one.
    void MakeOwn(AssetRef<Material>& slot) const;

    std::vector<AssetRef<Material>> materials_;
    // Copies made by ReserveOwnCopies, by slot, until MakeOwn takes them.
    mutable std::vector<std::shared_ptr<Material>> spares_;
};

}  // namespace engine
