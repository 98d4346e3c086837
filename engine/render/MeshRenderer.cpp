/*
 * Gives a renderer private copies of shared materials, made when they are read rather than when
 * they are stored. The setters only keep references; OwnMaterials and GetMaterial pass slots
 * through MakeOwn, which skips a slot once its material carries this renderer's handle.
 * ReserveOwnCopies can clone ahead into spares_, which runs parallel to materials_ by index.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshRenderer::SetSharedMaterials(std::vector<AssetRef<Material>> materials) {
    materials_ = std::move(materials);
}

AssetRef<Material> MeshRenderer::GetSharedMaterial() const {
    return materials_.empty() ? AssetRef<Material>() : materials_.front();
}

void MeshRenderer::SetSharedMaterial(AssetRef<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
    } else {
        materials_.front() = std::move(material);
    }
}

void MeshRenderer::MakeOwn(AssetRef<Material>& slot) const {
    if (!slot || slot->ownerRenderer_ == GetHandle()) return;
    // The index comes from pointer distance, so `slot` must be an element of materials_ itself,
    // not a reference to a copy.
    const auto index = static_cast<std::size_t>(&slot - materials_.data());
    std::shared_ptr<Material> copy;
    if (index < spares_.size() && spares_[index] != nullptr) {
        copy = std::move(spares_[index]);
        // The slot may have been changed or replaced since the spare was cloned, so its present
        // contents are taken again.
        copy->FillFrom(*slot);
    } else {
        copy = slot->Clone();
    }
    copy->name += " (copy)";
    copy->ownerRenderer_ = GetHandle();
    slot = AssetRef<Material>(std::move(copy));
}

void MeshRenderer::ReserveOwnCopies() {
    // Fewer slots drop the spares past the end; the rest stay with their index.
    spares_.resize(materials_.size());
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        const AssetRef<Material>& slot = materials_[i];
        if (!slot || slot->ownerRenderer_ == GetHandle() || spares_[i] != nullptr) continue;
        spares_[i] = slot->Clone();
        // Room for the name the copy will carry.
        spares_[i]->name.reserve(slot->name.size() + 16);
    }
}

std::vector<AssetRef<Material>>& MeshRenderer::OwnMaterials() {
    for (AssetRef<Material>& slot : materials_) MakeOwn(slot);
    return materials_;
}

void MeshRenderer::SetMaterials(std::vector<AssetRef<Material>> materials) {
    materials_ = std::move(materials);
}

AssetRef<Material> MeshRenderer::GetMaterial() {
    if (materials_.empty()) return {};
    // Only slot 0 is copied: reading one material must not detach the others.
    MakeOwn(materials_.front());
    return materials_.front();
}

}  // namespace engine
