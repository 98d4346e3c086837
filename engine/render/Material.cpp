/*
 * Keeps a material's colours and numbers in lists searched by name, and counts changes to them.
 * The setters overwrite or append and bump version_, so a reader can notice an edit without
 * comparing values; a direct write to the public name or mainTexture is not counted.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material(std::string materialName) : name(std::move(materialName)) {
    colors_.push_back(ColorProperty{std::string(kColor), Vec4(1, 1, 1, 1)});
}

Vec4 Material::GetColor(std::string_view property) const {
    for (const ColorProperty& c : colors_) {
        if (c.name == property) return c.value;
    }
    // A colour may also have been set to this very value; HasColor tells the two cases apart.
    return Vec4(0, 0, 0, 0);
}

void Material::SetColor(std::string_view property, const Vec4& color) {
    // Counted even when the new value equals the old one.
    ++version_;
    for (ColorProperty& c : colors_) {
        if (c.name == property) {
            c.value = color;
            return;
        }
    }
    colors_.push_back(ColorProperty{std::string(property), color});
}

bool Material::HasColor(std::string_view property) const {
    for (const ColorProperty& c : colors_) {
        if (c.name == property) return true;
    }
    return false;
}

float Material::GetFloat(std::string_view property, float fallback) const {
    for (const FloatProperty& f : floats_) {
        if (f.name == property) return f.value;
    }
    return fallback;
}

void Material::SetFloat(std::string_view property, float value) {
    ++version_;
    for (FloatProperty& f : floats_) {
        if (f.name == property) {
            f.value = value;
            return;
        }
    }
    floats_.push_back(FloatProperty{std::string(property), value});
}

void Material::FillFrom(const Material& other) {
    name = other.name;
    mainTexture = other.mainTexture;
    colors_ = other.colors_;
    floats_ = other.floats_;
    // Moves this material's own count on instead of copying the other's, which might equal the
    // number a reader last saw here.
    ++version_;
}

std::shared_ptr<Material> Material::Clone() const {
    // The constructor adds a white main colour, but the whole list is replaced below, so no entry
    // is doubled.
    auto copy = std::make_shared<Material>(name);
    copy->mainTexture = mainTexture;
    copy->colors_ = colors_;
    copy->floats_ = floats_;
    return copy;
}

}  // namespace engine
