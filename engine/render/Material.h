#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace engine {

/// A material asset: colours by property name and a main texture. Shared by every renderer
/// that holds it; a renderer's own copies come from MeshRenderer::GetMaterials.
class Material {
public:
    /// Name of the main colour property.
    static constexpr std::string_view kColor = "_Color";
    /// Surface properties the window's lighting reads (content sets them; absent ones take
    /// the defaults below): smoothness 0 (chalk) to 1 (mirror), metal 0 (paint, rubber,
    /// glass) to 1 (bare steel), and the colour the surface glows with, unlit.
    static constexpr std::string_view kGloss = "gloss";
    static constexpr std::string_view kMetal = "metal";
    static constexpr std::string_view kGlow = "glow";
    static constexpr float kDefaultGloss = 0.3f;

    /// One named colour.
    struct ColorProperty {
        std::string name;
        Vec4 value;
    };
    /// One named number.
    struct FloatProperty {
        std::string name;
        float value;
    };

    /// A material whose main colour is opaque white.
    explicit Material(std::string materialName = "Material");

    std::string name;
    /// The texture drawn over the surface, shared with whoever else holds it; may be empty.
    AssetRef<Texture> mainTexture;

    /// The main colour ("_Color").
    Vec4 Color() const { return GetColor(kColor); }
    void SetColor(const Vec4& color) { SetColor(kColor, color); }
    /// A colour property; transparent black when the material has none of that name.
    Vec4 GetColor(std::string_view property) const;
    /// Sets a colour property, adding it when missing.
    void SetColor(std::string_view property, const Vec4& color);
    /// Whether a colour of this name has been set.
    bool HasColor(std::string_view property) const;
    /// Colour properties in the order they were first set (drawing and dumps read them).
    const std::vector<ColorProperty>& Colors() const { return colors_; }

    /// A number property; `fallback` when the material has none of that name.
    float GetFloat(std::string_view property, float fallback = 0.0f) const;
    /// Sets a number property, adding it when missing.
    void SetFloat(std::string_view property, float value);
    /// Number properties in the order they were first set.
    const std::vector<FloatProperty>& Floats() const { return floats_; }

    /// A new material with the same name, colours, numbers and texture; no renderer owns it.
    std::shared_ptr<Material> Clone() const;

    /// Takes the name, colours, numbers and texture of `other`, reusing this material's room
    /// for them (no allocation when it already held as many properties, as long names).
    void FillFrom(const Material& other);

    /// Bumped by every colour change; drawing compares it with what it last used.
    std::uint64_t Version() const { return version_; }

private:
    friend class MeshRenderer;

    std::vector<ColorProperty> colors_;
    std::vector<FloatProperty> floats_;
    std::uint64_t version_ = 1;
    // The renderer that made this material as its own copy; empty for shared assets.
    Handle ownerRenderer_{};
};

}  // namespace engine
