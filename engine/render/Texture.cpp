/*
 * Keeps an image as one flat array of RGBA bytes and converts between those and float colours.
 * GetPixel and SetPixel locate their bytes through Offset, which first wraps both coordinates into
 * the image. The base constructor rejects non-positive sizes before the pixel array is allocated,
 * and pixel writes leave the version alone until Apply raises it.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ContentError.h"

namespace engine {
namespace {

std::uint8_t ToByte(float channel) {
    // Rounds to nearest: 0.5 becomes 127.5 and is stored as 128, which reads back as about 0.502.
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

int Wrap(int coordinate, int size, TextureWrap wrap) {
    if (wrap == TextureWrap::Clamp) return std::clamp(coordinate, 0, size - 1);
    // The remainder keeps the dividend's sign: -1 with size 4 gives -1, then 3, the last pixel.
    const int m = coordinate % size;
    return m < 0 ? m + size : m;
}

}  // namespace

Texture::Texture(std::string textureName, int width, int height)
    : name(std::move(textureName)), width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
        // Reads the member `name`, since textureName has already been moved from.
        throw ContentError("texture \"" + name + "\" needs a positive size, not " +
                           std::to_string(width) + " by " + std::to_string(height));
    }
}

Texture2D::Texture2D(int width, int height, std::string textureName, const Vec4& fill)
    : Texture(std::move(textureName), width, height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    Fill(fill);
}

std::size_t Texture2D::Offset(int x, int y) const {
    const int wx = Wrap(x, Width(), wrapMode);
    const int wy = Wrap(y, Height(), wrapMode);
    // Widened before multiplying, so a large image does not overflow int. With width 4, pixel (1,
    // 2) starts at (2 * 4 + 1) * 4 = 36.
    return (static_cast<std::size_t>(wy) * static_cast<std::size_t>(Width()) +
            static_cast<std::size_t>(wx)) *
           4;
}

Vec4 Texture2D::GetPixel(int x, int y) const {
    const std::uint8_t* p = &pixels_[Offset(x, y)];
    return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture2D::SetPixel(int x, int y, const Vec4& color) {
    std::uint8_t* p = &pixels_[Offset(x, y)];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

void Texture2D::Fill(const Vec4& color) {
    const std::uint8_t bytes[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b),
                                   ToByte(color.a)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::copy(bytes, bytes + 4, &pixels_[i]);
}

void Texture2D::Apply() {
    ++version_;
}

}  // namespace engine
