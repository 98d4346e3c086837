/*
 * Draws the UI controls through ImGui's draw lists and plays those lists back with its own OpenGL
 * code. Init puts the fonts and a picture of a disc into one single-channel atlas, uploads it and
 * links two programs, and it has to succeed before Draw is called. Draw walks the controls, picks
 * a drawing method by type, and hands the finished lists to RenderDrawData, which splits them
 * between the plain and the textured program. Layout rects have y running up and ImGui has it
 * running down, so the drawing methods flip y with windowHeight_, which Draw sets first.
 */
#include "frontend/window/UiRenderer.h"

#include "frontend/window/Gl.h"
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/input/VirtualInput.h"
#include "engine/ui/ColorPicker.h"
#include "frontend/window/AdRenderer.h"
#include "frontend/window/GlProgram.h"

namespace frontend {
namespace {

// Bold sans faces from the system's fonts; without one the built-in face is scaled up.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
};
// Keep these in rising order: FontFor takes the first size that is large enough and falls back to
// the last.
constexpr float kFontSizes[] = {16.0f, 28.0f, 48.0f};

// The disc picture's side in texels; one texel of it is left clear all round.
constexpr int kDiscTexels = 128;

// The warm accent of pressed and active controls; a control's colour tints it.
const ImVec4 kAccent(1.0f, 0.62f, 0.16f, 1.0f);

unsigned Rgba(float r, float g, float b, float a) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, std::clamp(a, 0.0f, 1.0f)));
}

// The tint's own alpha is left out, because Draw has already multiplied the control's alpha into
// the alpha passed here. A white tint leaves the base as it is; a green of 0.5 turns the accent's
// 0.62 into 0.31.
unsigned Tinted(const ImVec4& base, const engine::Vec4& tint, float alpha) {
    return Rgba(base.x * tint.r, base.y * tint.g, base.z * tint.b, base.w * alpha);
}

// Both programs share this vertex stage. Its locations 0, 1 and 2 must match the attribute
// pointers set in MakePrograms.
constexpr const char* kListVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// For triangles that lie wholly on the atlas's white pixel. Sampling would give 1 there, so the
// vertex colour alone gives the same picture without a texture read.
constexpr const char* kFillFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The atlas holds coverage only (glyphs, the disc), in its one channel: white at that alpha.
constexpr const char* kTextureFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r); }
)";

}  // namespace

// With no context Init never ran and there is nothing to free. Otherwise the GL context must still
// be current here, since the GL objects are deleted directly.
UiRenderer::~UiRenderer() {
    if (context_ == nullptr) return;
    // The measuring callback holds this object's address, so it is taken back before the object
    // goes.
    engine::LinkLabel::SetTextMeasure(nullptr, nullptr);
    ImGui::SetCurrentContext(context_);
    if (atlasTexture_ != 0) glDeleteTextures(1, &atlasTexture_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
    if (fillProgram_ != 0) glDeleteProgram(fillProgram_);
    if (textureProgram_ != 0) glDeleteProgram(textureProgram_);
    ImGui::DestroyContext(context_);
}

// The order matters: the fonts and the disc's place are registered first, MakeDisc builds the
// atlas and paints into it, and UploadAtlas then sends the pixels and frees them. On failure the
// objects made so far stay until the destructor. error must not be null.
bool UiRenderer::Init(std::string* error) {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;

    std::string fontFile;
    for (const char* f : kFontFiles) {
        // With the error code, a path that cannot be examined counts as absent instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(f, ec)) {
            fontFile = f;
            break;
        }
    }
    for (float size : kFontSizes) {
        ImFont* font = nullptr;
        if (!fontFile.empty()) font = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), size);
        if (font == nullptr) {
            ImFontConfig config;
            config.SizePixels = size;
            font = io.Fonts->AddFontDefault(&config);
        }
        // Each size gets an entry, from the file or from the built-in face, so fonts_ is not empty
        // when FontFor reads its last element.
        fonts_.emplace_back(size, font);
    }
    // The place has to be reserved before the atlas is first built, because packing happens then.
    discRect_ = io.Fonts->AddCustomRectRegular(kDiscTexels, kDiscTexels);
    MakeDisc();
#ifndef __EMSCRIPTEN__
    // Draw commands may start past 65 536 vertices into their list (GL ES has no base vertex).
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
#endif
    io.BackendRendererName = "carfactory";
    if (!UploadAtlas(error) || !MakePrograms(error)) return false;
    // Link labels are now measured with the fonts that draw them. The callback keeps this address,
    // so the renderer must not be moved while it is registered.
    engine::LinkLabel::SetTextMeasure(&UiRenderer::MeasureLinkText, this);
    return true;
}

void UiRenderer::MakeDisc() {
    // The atlas is built here; its coverage goes to the GPU with the glyphs' (UploadAtlas).
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // This packs and rasterises the atlas. pixels points at ImGui's own buffer, so what is written
    // below is what UploadAtlas reads later.
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(discRect_);
    if (pixels == nullptr || rect == nullptr || !rect->IsPacked()) {
        discRect_ = -1;  // round shapes fall back to triangle fans
        return;
    }
    const float centre = kDiscTexels * 0.5f;
    const float edge = centre - 1.0f;
    for (int y = 0; y < kDiscTexels; ++y) {
        for (int x = 0; x < kDiscTexels; ++x) {
            // Distances are taken from texel centres, hence the half. With the centre at 64 and
            // the edge at 63, a distance of 62.25 gives full coverage, 63 gives 0.5 and 63.75
            // gives none.
            const float d = std::hypot(static_cast<float>(x) + 0.5f - centre,
                                       static_cast<float>(y) + 0.5f - centre);
            // Coverage over a ramp a texel and a half wide at the rim.
            const float cover = std::clamp((edge - d) / 1.5f + 0.5f, 0.0f, 1.0f);
            // Rows are as long as the whole atlas, not the disc, so the row step is width and the
            // rect's corner is added on both axes.
            pixels[static_cast<std::size_t>(rect->Y + y) * width + rect->X + x] =
                static_cast<unsigned char>(std::lround(cover * 255.0f));
        }
    }
    ImVec2 uv0;
    ImVec2 uv1;
    // The UVs span the whole square with its clear border, and Disc enlarges the quad to make up
    // for that.
    atlas.CalcCustomRectUV(rect, &uv0, &uv1);
    discUv_[0] = uv0.x;
    discUv_[1] = uv0.y;
    discUv_[2] = uv1.x;
    discUv_[3] = uv1.y;
}

void UiRenderer::Disc(ImDrawList& list, float x, float y, float radius, unsigned color) const {
    // Without the picture a fan of 48 segments stands in, so callers need not know which way is
    // used.
    if (discRect_ < 0) {
        list.AddCircleFilled(ImVec2(x, y), radius, color, 48);
        return;
    }
    // The picture's rim lies a texel inside its square.
    const float half = radius * (kDiscTexels * 0.5f) / (kDiscTexels * 0.5f - 1.0f);
    // A radius of 63 gives a half side of 64, so the rim lands exactly on the radius asked for.
    // The texture is the glyphs' own, so discs and text can be drawn without changing textures.
    list.AddImage(ImGui::GetIO().Fonts->TexID, ImVec2(x - half, y - half),
                  ImVec2(x + half, y + half), ImVec2(discUv_[0], discUv_[1]),
                  ImVec2(discUv_[2], discUv_[3]), color);
}

bool UiRenderer::UploadAtlas(std::string* error) {
    // One byte a texel (a quarter of the colour atlas's memory), and the copy in memory goes
    // once it is on the GPU.
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    if (pixels == nullptr || width <= 0 || height <= 0) {
        *error = "the UI's font atlas could not be built";
        return false;
    }
    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // Rows are tightly packed bytes. With GL's default alignment of 4, an atlas whose width is not
    // a multiple of 4 would be read askew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The coverage goes into the red channel, which is the one the textured program reads.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The GL name travels inside ImGui's texture id and RenderDrawData casts it back. It must be
    // set before the first frame, since draw commands take their texture from it.
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(atlasTexture_)));
    atlas.ClearTexData();
    // The fonts' files (a copy of the face for each size) served only to build the atlas; the
    // glyphs drawn from it stay. The disc's place in it is kept in discUv_.
    atlas.ClearInputData();
    return true;
}

bool UiRenderer::MakePrograms(std::string* error) {
    fillProgram_ = LinkProgram({kListVertex}, {kFillFragment}, error);
    if (fillProgram_ == 0) return false;
    textureProgram_ = LinkProgram({kListVertex}, {kTextureFragment}, error);
    if (textureProgram_ == 0) return false;
    // Uniform locations do not change once a program is linked, so they are looked up once.
    fillProjection_ = glGetUniformLocation(fillProgram_, "uProjection");
    textureProjection_ = glGetUniformLocation(textureProgram_, "uProjection");
    textureSampler_ = glGetUniformLocation(textureProgram_, "uTexture");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The vertex array object remembers the index buffer binding, so RenderDrawData gets it back
    // with vao_. The GL_ARRAY_BUFFER binding is not remembered that way: the attribute pointers
    // below keep the buffer bound now, but uploads need it bound again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // Normalised, so the packed colour bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    // Unbound so that later index buffer or attribute calls elsewhere do not change this vertex
    // array.
    glBindVertexArray(0);
    runs_.reserve(256);
    return true;
}

void UiRenderer::RenderDrawData(const ImDrawData& data) {
    const float width = data.DisplaySize.x * data.FramebufferScale.x;
    const float height = data.DisplaySize.y * data.FramebufferScale.y;
    // A window without area, as when minimised, or a frame without lists leaves the GL state
    // untouched.
    if (width <= 0.0f || height <= 0.0f || data.CmdListsCount == 0) return;
    // The scene's passes find the switches as they left them.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    // Only depth test and culling are put back at the end. Blending and scissoring are left off,
    // and the viewport stays as set here.
    const GLboolean cullFace = glIsEnabled(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour is mixed by source alpha, but alpha itself is added up as coverage: 0.5 drawn over an
    // opaque target gives 0.5 + 1 * 0.5 = 1, so an opaque target stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // Display space (y down) onto the window.
    const float l = data.DisplayPos.x;
    const float r = data.DisplayPos.x + data.DisplaySize.x;
    const float t = data.DisplayPos.y;
    const float b = data.DisplayPos.y + data.DisplaySize.y;
    // Stored column by column. For an 800 by 600 display at the origin, x = 400 becomes 400 *
    // 0.0025 - 1 = 0 and y = 0 becomes 1, the top edge.
    const float projection[16] = {
        2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
        (t + b) / (b - t), 0, 1};
    // Uniforms belong to a program, so each of the two needs the projection. current then tracks
    // the bound one to avoid needless switches.
    glUseProgram(textureProgram_);
    glUniformMatrix4fv(textureProjection_, 1, GL_FALSE, projection);
    glUniform1i(textureSampler_, 0);
    glUseProgram(fillProgram_);
    glUniformMatrix4fv(fillProjection_, 1, GL_FALSE, projection);
    unsigned current = fillProgram_;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // ImGui gives plain shapes exactly this UV, which is why the comparison below can be exact.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImVec2 clipOff = data.DisplayPos;
    const ImVec2 clipScale = data.FramebufferScale;
    constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        // Each list replaces the contents of both buffers, so its commands must all be drawn
        // before the next list is uploaded.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.IdxBuffer.Size) * sizeof(ImDrawIdx),
                     list.IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback != nullptr) {
                // ImDrawCallback_ResetRenderState is a marker value and not a function, so it must
                // never be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    cmd.UserCallback(&list, &cmd);
                continue;
            }
            const float x0 = (cmd.ClipRect.x - clipOff.x) * clipScale.x;
            const float y0 = (cmd.ClipRect.y - clipOff.y) * clipScale.y;
            const float x1 = (cmd.ClipRect.z - clipOff.x) * clipScale.x;
            const float y1 = (cmd.ClipRect.w - clipOff.y) * clipScale.y;
            // An empty clip shows nothing, and a negative size would be an error for glScissor.
            if (x1 <= x0 || y1 <= y0) continue;
            // Scissor boxes count from the bottom left, clip rects from the top: with a height of
            // 600, a clip ending at y1 = 200 starts at 400 here.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(height - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
            // Split the command into runs of filled and of textured triangles, in order.
            runs_.clear();
            // Indices count from the command's VtxOffset, so vtx is moved forward by it. The draw
            // call below does the same through its base vertex.
            const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
            const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                bool textured = false;
                for (unsigned k = 0; k < 3; ++k) {
                    const ImVec2 uv = vtx[idx[i + k]].uv;
                    // One vertex off the white pixel is enough to need the texture.
                    textured = textured || uv.x != white.x || uv.y != white.y;
                }
                // A triangle joins the last run only if it is of the same kind, since blending
                // depends on the order. Two filled, one textured and one filled triangle give runs
                // at 0, 6 and 9 with 6, 3 and 3 indices.
                if (!runs_.empty() && runs_.back().textured == textured) {
                    runs_.back().count += 3;
                } else {
                    runs_.push_back(Run{i, 3, textured});
                }
            }
            for (const Run& run : runs_) {
                const unsigned program = run.textured ? textureProgram_ : fillProgram_;
                if (program != current) {
                    glUseProgram(program);
                    current = program;
                }
                // The index position is a byte offset into the bound buffer: an IdxOffset of 300
                // and a run starting at 6, with two-byte indices, give 612.
                glDrawElementsBaseVertex(
                    GL_TRIANGLES, static_cast<GLsizei>(run.count), kIndexType,
                    reinterpret_cast<void*>((cmd.IdxOffset + run.first) * sizeof(ImDrawIdx)),
                    static_cast<GLint>(cmd.VtxOffset));
            }
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (cullFace) glEnable(GL_CULL_FACE);
}

float UiRenderer::MeasureLinkText(const void* renderer, std::string_view text, float fontSize) {
    const auto* self = static_cast<const UiRenderer*>(renderer);
    ImFont* font = self->FontFor(fontSize);
    // The view need not end in a null, so its end is passed. A wrap width of 0 turns wrapping off
    // and the huge limit keeps the text whole, so this is the width as drawn on one line.
    return font->CalcTextSizeA(fontSize, 1e9f, 0.0f, text.data(), text.data() + text.size()).x;
}

// The boxes from Layout lie around the label's centre in unscaled units with y up; here they are
// scaled, moved to the centre and flipped.
void UiRenderer::DrawLinkLabel(ImDrawList& list, const engine::LinkLabel& label, const PixelRect& r,
                               float alpha, float scale) {
    const std::vector<engine::LinkLabel::Run> runs = engine::LinkLabel::Parse(label.text);
    const std::vector<engine::LinkLabel::Box> boxes = label.Layout();
    // The bounds below start from the first box, so there has to be one.
    if (boxes.empty()) return;
    const float pixels = std::max(label.fontSize * scale, 6.0f);
    ImFont* font = FontFor(pixels);
    const engine::Vec2 c = r.Center();
    engine::Vec2 lo = boxes.front().min;
    engine::Vec2 hi = boxes.front().max;
    for (const auto& b : boxes) {
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
    }
    // The band reaches half a font size past the text at the sides and a quarter above and below.
    const float pad = pixels * 0.5f;
    list.AddRectFilled(
        ImVec2(c.x + lo.x * scale - pad, windowHeight_ - c.y - hi.y * scale - pad * 0.5f),
        ImVec2(c.x + hi.x * scale + pad, windowHeight_ - c.y - lo.y * scale + pad * 0.5f),
        Rgba(0.04f, 0.05f, 0.07f, 0.55f * alpha), pixels * 0.35f);
    for (const auto& b : boxes) {
        // b.run indexes the runs parsed above, so both must come from the same text.
        const bool link = !runs[b.run].link.empty();
        const unsigned color = link ? Tinted(kAccent, label.color, alpha)
                                    : Rgba(label.color.r, label.color.g, label.color.b, alpha);
        // ImGui places text by its top left corner, and the top is the box's max.y because the
        // layout's y runs up.
        const ImVec2 at(c.x + b.min.x * scale, windowHeight_ - c.y - b.max.y * scale);
        list.AddText(font, pixels, at, color, b.text.c_str());
        if (link) {
            // The underline sits 12 % of the font size above the box's bottom edge.
            const float y = windowHeight_ - c.y - b.min.y * scale - pixels * 0.12f;
            list.AddLine(ImVec2(at.x, y), ImVec2(c.x + b.max.x * scale, y), color,
                         std::max(1.0f, 1.5f * scale));
        }
    }
}

// Picks the first face of at least 95 % of the wanted size, so text is enlarged a little rather
// than shrunk a lot. 29 pixels needs 27.55 and takes the 28 face; 60 needs 57 and falls through to
// the largest, 48.
ImFont* UiRenderer::FontFor(float pixels) const {
    for (const auto& [size, font] : fonts_) {
        if (size >= pixels * 0.95f) return font;
    }
    return fonts_.back().second;
}

void UiRenderer::CenteredText(ImDrawList& list, const std::string& text, float pixels, float x,
                              float y, unsigned color) {
    ImFont* font = FontFor(pixels);
    const ImVec2 size = font->CalcTextSizeA(pixels, 1e9f, 0.0f, text.c_str());
    list.AddText(font, pixels, ImVec2(x - size.x * 0.5f, y - size.y * 0.5f), color, text.c_str());
}

void UiRenderer::DrawLabel(ImDrawList& list, const engine::TextLabel& label, const PixelRect& r,
                           float alpha, float scale) {
    // Without this an empty label would still draw its dark band.
    if (label.text.empty()) return;
    const float pixels = std::max(label.fontSize * scale, 6.0f);
    ImFont* font = FontFor(pixels);
    // At least four font sizes wide, so a very narrow rect does not break the text after almost
    // every word.
    const float width = std::max(r.Size().x, pixels * 4.0f);

    // Word-wrapped lines, each centred: objectives are sentences that may outgrow their line.
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    // At the last word end is the text's size, and start then steps one past it, which ends the
    // loop.
    while (start <= label.text.size()) {
        std::size_t end = label.text.find_first_of(" \n", start);
        if (end == std::string::npos) end = label.text.size();
        const std::string word = label.text.substr(start, end - start);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // A line is closed only when it already holds something, so a word wider than the limit
        // gets a line of its own and is not cut. If "Bring the" fits but "Bring the box" does not,
        // the lines are "Bring the" and "box".
        if (!line.empty() && font->CalcTextSizeA(pixels, 1e9f, 0.0f, candidate.c_str()).x > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        // A newline closes the line even when it is empty, so "a\n\nb" keeps its blank middle
        // line.
        if (end < label.text.size() && label.text[end] == '\n') {
            lines.push_back(line);
            line.clear();
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);

    // The band follows the widest line and not the rect, so it may be narrower or wider than the
    // control.
    float widest = 0.0f;
    for (const std::string& l : lines) {
        widest = std::max(widest, font->CalcTextSizeA(pixels, 1e9f, 0.0f, l.c_str()).x);
    }
    const float lineHeight = pixels * 1.15f;
    const float height = lineHeight * static_cast<float>(lines.size());
    const float cx = r.Center().x;
    const float cy = windowHeight_ - r.Center().y;
    const ImVec2 pad(pixels * 0.6f, pixels * 0.25f);
    // A dark band keeps the text readable over any part of the scene.
    list.AddRectFilled(ImVec2(cx - widest * 0.5f - pad.x, cy - height * 0.5f - pad.y),
                       ImVec2(cx + widest * 0.5f + pad.x, cy + height * 0.5f + pad.y),
                       Rgba(0.04f, 0.05f, 0.07f, 0.55f * alpha), pixels * 0.35f);
    const unsigned color = Rgba(label.color.r, label.color.g, label.color.b, alpha);
    const unsigned shadow = Rgba(0.0f, 0.0f, 0.0f, 0.6f * alpha);
    const float shadowOffset = std::max(1.0f, pixels / 16.0f);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The middle of line i. At 20 pixels the line height is 23, so two lines sit 11.5 above
        // and 11.5 below the centre.
        const float y = cy - height * 0.5f + lineHeight * (static_cast<float>(i) + 0.5f);
        // The shadow goes first so that the text covers it.
        CenteredText(list, lines[i], pixels, cx + shadowOffset, y + shadowOffset, shadow);
        CenteredText(list, lines[i], pixels, cx, y, color);
    }
}

void UiRenderer::DrawInputButton(ImDrawList& list, const engine::InputButton& button,
                                 const PixelRect& r, float alpha, bool held, float scale) {
    const ImVec2 c(r.Center().x, windowHeight_ - r.Center().y);
    // The circle fits the shorter side, so a rect that is not square leaves its ends empty.
    const float radius = std::min(r.Size().x, r.Size().y) * 0.5f;
    const engine::Vec4& tint = button.color;
    Disc(list, c.x + 3.0f * scale, c.y + 4.0f * scale, radius, Rgba(0, 0, 0, 0.28f * alpha));
    Disc(list, c.x, c.y, radius,
         held ? Tinted(kAccent, tint, 0.95f * alpha) : Rgba(0.08f, 0.09f, 0.11f, 0.62f * alpha));
    // The stroke is 5 wide and centred 2.5 inside the radius, so its outer edge meets the disc's
    // rim.
    list.AddCircle(c, radius - 2.5f * scale, Tinted(kAccent, tint, alpha), 48, 5.0f * scale);
    list.AddCircle(c, radius * 0.78f, Rgba(1, 1, 1, 0.18f * alpha), 48, 1.5f * scale);
    // Held buttons are filled with the bright accent, so their text turns dark to stay readable.
    const unsigned text = held ? Rgba(0.1f, 0.07f, 0.03f, alpha) : Rgba(1, 1, 1, alpha);
    CenteredText(list, button.label, radius * 0.36f, c.x, c.y, text);
}

void UiRenderer::DrawJoystick(ImDrawList& list, const engine::Joystick& stick, const PixelRect& r,
                              float alpha, float scale) {
    const ImVec2 c(r.Center().x, windowHeight_ - r.Center().y);
    const float radius = std::min(r.Size().x, r.Size().y) * 0.5f;
    Disc(list, c.x, c.y, radius, Rgba(0.06f, 0.07f, 0.09f, 0.45f * alpha));
    list.AddCircle(c, radius - 1.5f * scale, Rgba(1, 1, 1, 0.6f * alpha), 64, 3.0f * scale);
    const unsigned faint = Rgba(1, 1, 1, 0.16f * alpha);
    const float arm = radius * 0.72f;
    list.AddLine(ImVec2(c.x - arm, c.y), ImVec2(c.x + arm, c.y), faint, 1.5f * scale);
    list.AddLine(ImVec2(c.x, c.y - arm), ImVec2(c.x, c.y + arm), faint, 1.5f * scale);

    const engine::Vec2 value = stick.Stick();
    // The knob's reach at full deflection: a value of (0, 1) puts it this many pixels straight
    // above the centre.
    const float travel = engine::ScreenPointer::StickTravel(r);
    // Screen y runs down here, the stick's y up.
    const ImVec2 knob(c.x + value.x * travel, c.y - value.y * travel);
    const float knobRadius = radius * 0.36f;
    // The knob's ring takes the accent as soon as the stick is off centre.
    const bool moved = value.x != 0.0f || value.y != 0.0f;
    Disc(list, knob.x + 2.0f * scale, knob.y + 3.0f * scale, knobRadius,
         Rgba(0, 0, 0, 0.3f * alpha));
    Disc(list, knob.x, knob.y, knobRadius, Rgba(0.9f, 0.91f, 0.93f, 0.92f * alpha));
    list.AddCircle(knob, knobRadius - 1.0f * scale,
                   moved ? Tinted(kAccent, stick.color, alpha) : Rgba(1, 1, 1, 0.9f * alpha), 40,
                   2.5f * scale);
}

void UiRenderer::DrawFocusRing(ImDrawList& list, const PixelRect& r, float scale) {
    // Round the button, clear of its own outline: a light ring inside a dark one, so it shows
    // on the dark cards and the light ones alike.
    const float gap = 5.0f * scale;
    // The top left corner in ImGui's space comes from the rect's max.y, the bottom right one from
    // its min.y.
    const ImVec2 a(r.min.x - gap, windowHeight_ - r.max.y - gap);
    const ImVec2 b(r.max.x + gap, windowHeight_ - r.min.y + gap);
    // The same rounding as DrawButton's, widened by the gap so the ring runs parallel to the
    // button's corners. Change both together.
    const float rounding = std::min(r.Size().y * 0.3f, 12.0f * scale) + gap;
    list.AddRect(ImVec2(a.x - 2 * scale, a.y - 2 * scale), ImVec2(b.x + 2 * scale, b.y + 2 * scale),
                 Rgba(0.02f, 0.04f, 0.08f, 0.85f), rounding + 2 * scale, 0, 2.0f * scale);
    list.AddRect(a, b, Rgba(0.45f, 0.88f, 1.0f, 1.0f), rounding, 0, 3.5f * scale);
}

void UiRenderer::DrawButton(ImDrawList& list, const engine::Button& button, const PixelRect& r,
                            float alpha, bool held, bool usable, float scale) {
    // Lowering alpha first dims the shadow, face, outline and text alike.
    if (!usable) alpha *= 0.45f;
    const ImVec2 a(r.min.x, windowHeight_ - r.max.y);
    const ImVec2 b(r.max.x, windowHeight_ - r.min.y);
    // 30 % of the height, but no more than 12 scaled units: at scale 1 a height of 30 gives 9 and
    // a height of 60 gives 12.
    const float rounding = std::min(r.Size().y * 0.3f, 12.0f * scale);
    list.AddRectFilled(ImVec2(a.x + 2 * scale, a.y + 3 * scale),
                       ImVec2(b.x + 2 * scale, b.y + 3 * scale), Rgba(0, 0, 0, 0.25f * alpha),
                       rounding);
    list.AddRectFilled(a, b,
                       held ? Tinted(kAccent, button.color, 0.95f * alpha)
                            : Rgba(0.08f, 0.09f, 0.11f, 0.7f * alpha),
                       rounding);
    list.AddRect(
        a, b, button.outline ? Tinted(kAccent, button.color, alpha) : Rgba(1, 1, 1, 0.8f * alpha),
        rounding, 0, (button.outline ? 3.5f : 2.0f) * scale);
    const unsigned text = held ? Rgba(0.1f, 0.07f, 0.03f, alpha) : Rgba(1, 1, 1, alpha);
    // The text size follows the height alone, 21 pixels for a height of 50, so a long label can
    // run past the sides.
    CenteredText(list, button.label, r.Size().y * 0.42f, (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f,
                 text);
}

void UiRenderer::DrawSlider(ImDrawList& list, const engine::Slider& slider, const PixelRect& r,
                            float alpha, float scale) {
    if (!slider.interactable) alpha *= 0.5f;
    const float cy = windowHeight_ - r.Center().y;
    const float track = std::max(r.Size().y * 0.22f, 3.0f * scale);
    const float t = std::clamp(slider.NormalizedValue(), 0.0f, 1.0f);
    // The reverse of the mapping in UiPointer::Follow: 0.25 on a rect from 100, 200 wide, gives
    // 150, so the knob sits under the pointer that set it.
    const float x = r.min.x + t * r.Size().x;
    list.AddRectFilled(ImVec2(r.min.x, cy - track * 0.5f), ImVec2(r.max.x, cy + track * 0.5f),
                       Rgba(0.08f, 0.09f, 0.11f, 0.7f * alpha), track * 0.5f);
    list.AddRectFilled(ImVec2(r.min.x, cy - track * 0.5f), ImVec2(x, cy + track * 0.5f),
                       Tinted(kAccent, slider.color, alpha), track * 0.5f);
    const float knob = std::max(r.Size().y * 0.45f, 6.0f * scale);
    // The knob's centre goes right to the ends of the rect, so at 0 and 1 half of it stands
    // outside.
    Disc(list, x, cy, knob, Rgba(0.92f, 0.93f, 0.95f, alpha));
    list.AddCircle(ImVec2(x, cy), knob, Rgba(0, 0, 0, 0.35f * alpha), 32, 1.5f * scale);
}

void UiRenderer::DrawImage(ImDrawList& list, const engine::Image& image, const PixelRect& r,
                           float alpha, float scale, bool showsView) {
    const ImVec2 a(r.min.x, windowHeight_ - r.max.y);
    const ImVec2 b(r.max.x, windowHeight_ - r.min.y);
    const float rounding = 6.0f * scale;
    // Only a frame is drawn for the image that shows the view; filling the inside would cover that
    // view. A thin dark line follows the frame's inner edge.
    if (showsView) {
        list.AddRect(a, b, Rgba(1, 1, 1, 0.9f * alpha), 0.0f, 0, kFrameWidth * scale * 2.0f);
        list.AddRect(ImVec2(a.x + kFrameWidth * scale, a.y + kFrameWidth * scale),
                     ImVec2(b.x - kFrameWidth * scale, b.y - kFrameWidth * scale),
                     Rgba(0, 0, 0, 0.35f * alpha), 0.0f, 0, 1.0f);
        return;
    }
    // Images fill from the left.
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (!image.panel && image.sprite.empty()) {
        // A veil or a backdrop: its colour and nothing else, whatever it covers.
        if (fill > 0.0f) {
            // A fill of 0.25 on a rect 200 wide paints the left 50 pixels.
            list.AddRectFilled(a, ImVec2(a.x + (b.x - a.x) * fill, b.y),
                               Rgba(image.color.r, image.color.g, image.color.b, alpha));
        }
        return;
    }
    list.AddRectFilled(ImVec2(a.x + 3 * scale, a.y + 4 * scale),
                       ImVec2(b.x + 3 * scale, b.y + 4 * scale), Rgba(0, 0, 0, 0.3f * alpha),
                       rounding);
    list.AddRectFilled(a, b, Rgba(0.05f, 0.07f, 0.09f, 0.72f * alpha), rounding);
    // The filled part carries the control's colour.
    if (fill > 0.0f) {
        // The control's colour is darkened to between 20 and 28 % and laid over the dark panel,
        // whose full extent stays visible behind it.
        list.AddRectFilled(
            a, ImVec2(a.x + (b.x - a.x) * fill, b.y),
            Rgba(image.color.r * 0.2f, image.color.g * 0.24f, image.color.b * 0.28f, 0.6f * alpha),
            rounding);
    }
    const unsigned grid = Rgba(1, 1, 1, 0.08f * alpha);
    // Five lines each way cut the panel into six by six cells.
    for (int i = 1; i < 6; ++i) {
        const float fx = a.x + (b.x - a.x) * static_cast<float>(i) / 6.0f;
        const float fy = a.y + (b.y - a.y) * static_cast<float>(i) / 6.0f;
        list.AddLine(ImVec2(fx, a.y), ImVec2(fx, b.y), grid, 1.0f);
        list.AddLine(ImVec2(a.x, fy), ImVec2(b.x, fy), grid, 1.0f);
    }
    list.AddRect(a, b, Rgba(1, 1, 1, 0.85f * alpha), rounding, 0, kFrameWidth * scale);
    if (!image.sprite.empty()) {
        const float pixels = 14.0f * scale;
        // The sprite's string is written in the corner as a caption; no picture is loaded for it.
        list.AddText(FontFor(pixels), pixels, ImVec2(a.x + 8 * scale, a.y + 6 * scale),
                     Rgba(1, 1, 1, 0.7f * alpha), image.sprite.c_str());
    }
}

void UiRenderer::DrawColorPicker(ImDrawList& list, const engine::ColorPicker& picker,
                                 const PixelRect& r, float alpha, float scale) {
    if (!picker.interactable) alpha *= 0.5f;
    const ImVec2 a(r.min.x, windowHeight_ - r.max.y);  // top left
    const ImVec2 b(r.max.x, windowHeight_ - r.min.y);  // bottom right
    // Takes field coordinates from 0 to 1 with y up, so y = 1 is the top edge of the rect.
    auto at = [&](float x, float y) {
        const engine::Vec4 c = engine::ColorPicker::ColorAt({x, y});
        return Rgba(c.r, c.g, c.b, alpha);
    };
    list.AddRectFilled(ImVec2(a.x + 3 * scale, a.y + 4 * scale),
                       ImVec2(b.x + 3 * scale, b.y + 4 * scale), Rgba(0, 0, 0, 0.3f * alpha));
    // Narrow columns, each in two bands: black up to the pure hue, and the pure hue up to white.
    // A band is two triangles, so its corners' colours blend unevenly across it; narrow columns
    // keep that out of sight.
    constexpr int kColumns = 36;
    const float midY = (a.y + b.y) * 0.5f;
    for (int i = 0; i < kColumns; ++i) {
        const float x0 = static_cast<float>(i) / kColumns;
        const float x1 = static_cast<float>(i + 1) / kColumns;
        const float left = a.x + (b.x - a.x) * x0;
        const float right = a.x + (b.x - a.x) * x1;
        // The colours go clockwise from the upper left corner. Neighbouring columns and the two
        // bands share the colours on their common edges, so no seams show.
        list.AddRectFilledMultiColor(ImVec2(left, a.y), ImVec2(right, midY), at(x0, 1.0f),
                                     at(x1, 1.0f), at(x1, 0.5f), at(x0, 0.5f));
        list.AddRectFilledMultiColor(ImVec2(left, midY), ImVec2(right, b.y), at(x0, 0.5f),
                                     at(x1, 0.5f), at(x1, 0.0f), at(x0, 0.0f));
    }
    list.AddRect(a, b, Rgba(1, 1, 1, 0.85f * alpha), 0.0f, 0, kFrameWidth * scale);
    // The marker: a ring at the picked point, filled with the picked colour.
    const engine::Vec2 m = picker.Marker();
    // The marker uses the same coordinates with y up: (0.5, 1) is the middle of the top edge.
    const ImVec2 p(a.x + (b.x - a.x) * m.x, b.y - (b.y - a.y) * m.y);
    const float radius = std::max(7.0f * scale, 3.0f);
    const engine::Vec4 c = picker.Color();
    Disc(list, p.x, p.y, radius, Rgba(c.r, c.g, c.b, alpha));
    // A dark ring with a light one round it keeps the marker visible on any colour of the field.
    list.AddCircle(p, radius, Rgba(0, 0, 0, 0.8f * alpha), 24, 3.0f * scale);
    list.AddCircle(p, radius + 1.5f * scale, Rgba(1, 1, 1, 0.9f * alpha), 24, 1.5f * scale);
}

void UiRenderer::Draw(engine::Runtime& rt, const std::vector<engine::UIControl*>& controls,
                      const UiLayout& layout, const engine::ScreenPointer& pointer,
                      float deltaSeconds, const engine::Image* viewImage,
                      const engine::UIControl* focused) {
    // ImGui's current context is global, so it is set again for each frame.
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    const engine::Vec2 window = layout.WindowSize();
    io.DisplaySize = ImVec2(window.x, window.y);
    // ImGui needs a time step above zero, so a frame with no elapsed time still passes a tiny one.
    io.DeltaTime = std::max(deltaSeconds, 1e-4f);
    windowHeight_ = window.y;
    ImGui::NewFrame();
    // The background list takes shapes directly, without opening an ImGui window.
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const float scale = layout.Scale();
    const engine::VirtualInput& input = rt.Input();
    const AdRenderer ads(fonts_);

    // The order of controls is the painting order: a later one covers an earlier one.
    for (engine::UIControl* c : controls) {
        if (!c->IsActiveAndEnabled() || !c->Shown()) continue;
        // The group's and the control's alpha multiply, so 0.5 and 0.5 give 0.25.
        const float alpha = UiLayout::GroupAlpha(c->Owner()) * c->color.a;
        // About one step of an 8-bit channel (1 / 255 is 0.0039), so anything fainter would not
        // show.
        if (alpha <= 0.004f) continue;
        const PixelRect r = layout.RectOf(*c);
        if (auto* ad = dynamic_cast<adsdk::AdView*>(c)) {
            ads.Draw(list, *ad, r, window, alpha, scale);
            continue;
        }
        // An ad's card takes its own clicks through a button that it draws itself.
        if (dynamic_cast<engine::Button*>(c) != nullptr &&
            c->Owner().GetComponent<adsdk::AdView>() != nullptr) {
            continue;
        }
        // The first type that matches wins, so a class derived from another in this chain has to
        // be tested before its base.
        if (auto* label = dynamic_cast<engine::TextLabel*>(c)) {
            DrawLabel(list, *label, r, alpha, scale);
        } else if (auto* links = dynamic_cast<engine::LinkLabel*>(c)) {
            DrawLinkLabel(list, *links, r, alpha, scale);
        } else if (auto* button = dynamic_cast<engine::InputButton*>(c)) {
            // Held by the pointer, or by the key mapped to its virtual button.
            const bool held = button->Pressed() || input.GetButton(button->buttonName);
            DrawInputButton(list, *button, r, alpha, held, scale);
        } else if (auto* stick = dynamic_cast<engine::Joystick*>(c)) {
            DrawJoystick(list, *stick, r, alpha, scale);
        } else if (auto* push = dynamic_cast<engine::Button*>(c)) {
            const bool usable = push->interactable &&
                                engine::UiEvents::Reachable(c->Owner()) == engine::UiResult::Done;
            // A button that stops being usable while a pointer holds it is drawn dimmed and not
            // held.
            DrawButton(list, *push, r, alpha, pointer.Holds(*c) && usable, usable, scale);
        } else if (auto* slider = dynamic_cast<engine::Slider*>(c)) {
            DrawSlider(list, *slider, r, alpha, scale);
        } else if (auto* picker = dynamic_cast<engine::ColorPicker*>(c)) {
            DrawColorPicker(list, *picker, r, alpha, scale);
        } else if (auto* image = dynamic_cast<engine::Image*>(c)) {
            DrawImage(list, *image, r, alpha, scale, image == viewImage);
        }
        // Panel groups and drag surfaces are areas, not pictures.
    }
    // Drawn after the controls so that none of them covers the ring.
    if (focused != nullptr) DrawFocusRing(list, layout.RectOf(*focused), scale);

    // Render closes the lists, and only then may GetDrawData be read. The GL context has to be
    // current from here on.
    ImGui::Render();
    RenderDrawData(*ImGui::GetDrawData());
}

}  // namespace frontend
