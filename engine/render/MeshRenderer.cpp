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
    std::shared_ptr<Material> copy = slot->Clone();
    copy->name += " (copy)";
    copy->ownerRenderer_ = GetHandle();
    slot = AssetRef<Material>(std::move(copy));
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
