#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

/// How pixel coordinates outside the image are brought back into it.
enum class TextureWrap { Repeat, Clamp };

/// An image asset, shared by the materials that show it. Pixel (0, 0) is the bottom-left corner,
/// where texture coordinate (0, 0) lies.
class Texture {
public:
    virtual ~Texture() = default;

    std::string name;
    /// How GetPixel and SetPixel treat coordinates outside the image.
    TextureWrap wrapMode = TextureWrap::Repeat;

    /// Size in pixels, fixed at creation.
    int Width() const { return width_; }
    int Height() const { return height_; }

protected:
    /// Throws ContentError when a side is not positive.
    Texture(std::string textureName, int width, int height);

private:
    int width_;
    int height_;
};

/// A 2D texture whose pixels the game reads and writes (8 bits per channel, RGBA). Writes stay
/// in the texture until Apply publishes them to drawing.
class Texture2D : public Texture {
public:
    /// A texture of one colour (opaque white unless told otherwise).
    Texture2D(int width, int height, std::string textureName = "Texture",
              const Vec4& fill = Vec4(1, 1, 1, 1));

    /// Colour of a pixel, each channel in [0, 1]; coordinates outside follow wrapMode.
    Vec4 GetPixel(int x, int y) const;
    /// Writes a pixel (channels clamped to [0, 1]); coordinates outside follow wrapMode.
    void SetPixel(int x, int y, const Vec4& color);
    /// Writes every pixel.
    void Fill(const Vec4& color);
    /// Publishes the writes made so far: the window frontend uploads the texture again.
    void Apply();
    /// Bumped by each Apply; drawing compares it with the version it uploaded.
    std::uint64_t Version() const { return version_; }
    /// RGBA bytes, row by row from the bottom row up.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

private:
    std::size_t Offset(int x, int y) const;

    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
};

}  // namespace engine
