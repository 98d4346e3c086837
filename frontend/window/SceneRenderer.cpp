#include "frontend/window/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"

namespace frontend {
namespace {

constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uLightDir;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
    vec3 n = length(vNormal) > 1e-6 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    // Open meshes show their inner side too; it is lit as if it faced the viewer.
    if (!gl_FrontFacing) n = -n;
    vec4 base = uColor * texture(uTexture, vUv);
    float diffuse = max(dot(n, uLightDir), 0.0);
    vec3 ambient = mix(vec3(0.26, 0.25, 0.24), vec3(0.40, 0.43, 0.48), n.y * 0.5 + 0.5);
    vec3 toEye = normalize(uEye - vWorld);
    float specular = pow(max(dot(n, normalize(uLightDir + toEye)), 0.0), 40.0) * 0.22;
    vec3 lit = base.rgb * (ambient + diffuse * vec3(0.78, 0.76, 0.72)) + specular;
    fragColor = vec4(lit, base.a);
}
)";

constexpr const char* kGroundVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
out vec3 vWorld;
void main() {
    vWorld = aPosition;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr const char* kGroundFragment = R"(#version 330 core
in vec3 vWorld;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform float uFadeEnd;
out vec4 fragColor;
float Lines(vec2 coord) {
    vec2 d = abs(fract(coord - 0.5) - 0.5) / max(fwidth(coord), vec2(1e-4));
    return 1.0 - min(min(d.x, d.y), 1.0);
}
void main() {
    vec2 xz = vWorld.xz;
    float distance = length(xz - uEye.xz);
    // Fine lines give way to the 10 m lines with distance, before they shimmer.
    float fine = 1.0 - smoothstep(12.0, 35.0, distance);
    float coarse = 1.0 - smoothstep(60.0, 220.0, distance);
    vec3 color = vec3(0.33, 0.34, 0.35);
    color = mix(color, vec3(0.41, 0.42, 0.44), Lines(xz) * 0.7 * fine);
    color = mix(color, vec3(0.52, 0.53, 0.56), Lines(xz / 10.0) * 0.85 * coarse);
    float fade = smoothstep(uFadeEnd * 0.3, uFadeEnd, distance);
    fragColor = vec4(mix(color, uHorizon, fade), 1.0);
}
)";

constexpr const char* kSkyVertex = R"(#version 330 core
void main() {
    // One triangle that covers the viewport.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 330 core
uniform vec4 uViewport;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
    float t = clamp((gl_FragCoord.y - uViewport.y) / uViewport.w, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uZenith, t), 1.0);
}
)";

constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aSize;
uniform mat4 uViewProj;
uniform float uPixelsPerUnit;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    gl_PointSize = clamp(aSize * uPixelsPerUnit / max(gl_Position.w, 0.01), 1.0, 64.0);
    vColor = aColor;
}
)";

constexpr const char* kParticleFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(gl_PointCoord - vec2(0.5)) * 2.0;
    if (r > 1.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - r * r));
}
)";

unsigned Compile(GLenum type, const char* source, std::string* error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned Link(const char* vertex, const char* fragment, std::string* error) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return 0;
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        *error = std::string("shader program: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Normals for meshes that carry none: the area-weighted mean of the faces around each vertex.
std::vector<engine::Vec3> FaceNormals(const engine::Mesh& mesh) {
    const std::vector<engine::Vec3>& v = mesh.Vertices();
    const std::vector<std::uint32_t>& t = mesh.Triangles();
    std::vector<engine::Vec3> n(v.size(), engine::Vec3(0.0f));
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const engine::Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        for (int k = 0; k < 3; ++k) n[t[i + k]] += face;
    }
    for (engine::Vec3& x : n) {
        const float length = glm::length(x);
        x = length > 0.0f ? x / length : engine::Vec3(0, 1, 0);
    }
    return n;
}

engine::Vec3 Lighter(const engine::Vec4& c, float amount) {
    return glm::mix(engine::Vec3(c), engine::Vec3(0.78f, 0.82f, 0.88f), amount);
}

}  // namespace

int SceneRenderer::Program::At(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    const int location = glGetUniformLocation(id, name);
    uniforms.emplace(name, location);
    return location;
}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    for (Program* p : {&meshProgram_, &groundProgram_, &skyProgram_, &particleProgram_}) {
        if (p->id != 0) glDeleteProgram(p->id);
    }
    const GLuint vaos[] = {emptyVao_, groundVao_, particleVao_};
    glDeleteVertexArrays(3, vaos);
    const GLuint buffers[] = {groundVbo_, particleVbo_};
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &whiteTexture_);
}

bool SceneRenderer::Init(std::string* error) {
    meshProgram_.id = Link(kMeshVertex, kMeshFragment, error);
    groundProgram_.id = Link(kGroundVertex, kGroundFragment, error);
    skyProgram_.id = Link(kSkyVertex, kSkyFragment, error);
    particleProgram_.id = Link(kParticleVertex, kParticleFragment, error);
    if (meshProgram_.id == 0 || groundProgram_.id == 0 || skyProgram_.id == 0 ||
        particleProgram_.id == 0) {
        return false;
    }
    glGenVertexArrays(1, &emptyVao_);

    glGenVertexArrays(1, &groundVao_);
    glGenBuffers(1, &groundVbo_);
    glBindVertexArray(groundVao_);
    glBindBuffer(GL_ARRAY_BUFFER, groundVbo_);
    glBufferData(GL_ARRAY_BUFFER, 6 * 3 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(7 * sizeof(float)));
    glBindVertexArray(0);

    // Materials without a texture sample this, so one shader serves both.
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

engine::Camera* SceneRenderer::MainCamera(engine::Runtime& rt, const engine::Camera* other) {
    engine::Camera* best = nullptr;
    for (engine::Camera* c : rt.FindComponents<engine::Camera>()) {
        if (!c->IsActiveAndEnabled() || c == other) continue;
        if (best == nullptr || c->depth < best->depth) best = c;
    }
    return best;
}

void SceneRenderer::DefaultView(float aspect, engine::Mat4* view, engine::Mat4* projection) {
    *view = glm::lookAtLH(engine::Vec3(0.0f, 4.5f, -11.0f), engine::Vec3(0.0f, 0.8f, 0.0f),
                          engine::kUp);
    *projection = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
}

SceneRenderer::GpuMesh* SceneRenderer::Upload(const std::shared_ptr<engine::Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    g.used = true;
    // The same address may hold a new mesh once the old one is gone.
    if (g.vao != 0 && g.version == mesh->Version() && g.source.lock() == mesh) return &g;
    if (g.vao == 0) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    g.source = mesh;
    g.version = mesh->Version();

    const std::vector<engine::Vec3>& positions = mesh->Vertices();
    const std::vector<engine::Vec3> computed = mesh->Normals().size() == positions.size()
                                                   ? std::vector<engine::Vec3>{}
                                                   : FaceNormals(*mesh);
    const std::vector<engine::Vec3>& normals = computed.empty() ? mesh->Normals() : computed;
    const std::vector<engine::Vec2>& uv = mesh->Uv();
    std::vector<float> data;
    data.reserve(positions.size() * 8);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const engine::Vec2 t = i < uv.size() ? uv[i] : engine::Vec2(0.0f);
        data.insert(data.end(), {positions[i].x, positions[i].y, positions[i].z, normals[i].x,
                                 normals[i].y, normals[i].z, t.x, t.y});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    const std::vector<std::uint32_t>& triangles = mesh->Triangles();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(triangles.size() * sizeof(std::uint32_t)),
                 triangles.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.subMeshes = mesh->SubMeshes();
    if (g.subMeshes.empty()) g.subMeshes.push_back({0, triangles.size()});
    return &g;
}

unsigned SceneRenderer::Upload(const std::shared_ptr<engine::Texture>& texture) {
    const auto* readable = dynamic_cast<const engine::Texture2D*>(texture.get());
    if (readable == nullptr) return whiteTexture_;
    GpuTexture& g = textures_[texture.get()];
    g.used = true;
    if (g.id != 0 && g.version == readable->Version() && g.source.lock() == texture) return g.id;
    if (g.id == 0) glGenTextures(1, &g.id);
    g.source = texture;
    g.version = readable->Version();
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Our pixel rows run from the bottom up, as GL expects them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, readable->Width(), readable->Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, readable->Pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap =
        readable->wrapMode == engine::TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return g.id;
}

void SceneRenderer::ForgetUnused() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (!it->second.used && it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.used && it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

void SceneRenderer::DrawSky(const engine::Vec4& clearColor, const PixelRect& viewport) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_.id);
    glUniform4f(skyProgram_.At("uViewport"), viewport.min.x, viewport.min.y, viewport.Size().x,
                viewport.Size().y);
    const engine::Vec3 horizon = Lighter(clearColor, 0.45f);
    const engine::Vec3 zenith =
        glm::mix(engine::Vec3(clearColor), engine::Vec3(0.1f, 0.16f, 0.3f), 0.35f);
    glUniform3fv(skyProgram_.At("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(skyProgram_.At("uZenith"), 1, glm::value_ptr(zenith));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void SceneRenderer::DrawGround(const engine::Mat4& viewProj, const engine::Vec3& eye, float farClip,
                               const engine::Vec4& clearColor) {
    // A square around the viewer, a little below 0 so floors built at 0 cover it.
    const float half = std::clamp(farClip, 50.0f, 400.0f);
    const float y = -0.02f;
    const float cx = std::round(eye.x);
    const float cz = std::round(eye.z);
    const float quad[] = {cx - half, y, cz - half, cx - half, y, cz + half,
                          cx + half, y, cz + half, cx - half, y, cz - half,
                          cx + half, y, cz + half, cx + half, y, cz - half};
    glBindBuffer(GL_ARRAY_BUFFER, groundVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    glUseProgram(groundProgram_.id);
    glUniformMatrix4fv(groundProgram_.At("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(groundProgram_.At("uEye"), 1, glm::value_ptr(eye));
    const engine::Vec3 horizon = Lighter(clearColor, 0.45f);
    glUniform3fv(groundProgram_.At("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform1f(groundProgram_.At("uFadeEnd"), half * 0.8f);
    glBindVertexArray(groundVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void SceneRenderer::DrawItems(std::vector<DrawItem>& items, const engine::Mat4& viewProj,
                              const engine::Vec3& eye, bool transparent) {
    if (items.empty()) return;
    if (transparent) {
        std::sort(items.begin(), items.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    glUseProgram(meshProgram_.id);
    glUniformMatrix4fv(meshProgram_.At("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    const engine::Vec3 light = glm::normalize(engine::Vec3(0.35f, 1.0f, -0.45f));
    glUniform3fv(meshProgram_.At("uLightDir"), 1, glm::value_ptr(light));
    glUniform3fv(meshProgram_.At("uEye"), 1, glm::value_ptr(eye));
    glUniform1i(meshProgram_.At("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawItem& item : items) {
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(meshProgram_.At("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(meshProgram_.At("uNormalMatrix"), 1, GL_FALSE,
                           glm::value_ptr(normalMatrix));
        glUniform4fv(meshProgram_.At("uColor"), 1, glm::value_ptr(item.color));
        glBindTexture(GL_TEXTURE_2D, item.texture);
        glBindVertexArray(item.mesh->vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.range.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(item.range.start * sizeof(std::uint32_t)));
    }
    if (transparent) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

void SceneRenderer::DrawParticles(engine::Runtime& rt, const engine::Mat4& view,
                                  const engine::Mat4& projection, const PixelRect& viewport) {
    particleData_.clear();
    for (engine::ParticleEmitter* e : rt.FindComponents<engine::ParticleEmitter>()) {
        if (!e->IsActiveAndEnabled()) continue;
        for (const engine::Particle& p : e->Particles()) {
            particleData_.insert(particleData_.end(),
                                 {p.position.x, p.position.y, p.position.z, p.color.r, p.color.g,
                                  p.color.b, p.color.a, p.size});
        }
    }
    if (particleData_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData_.size() * sizeof(float)),
                 particleData_.data(), GL_STREAM_DRAW);
    glUseProgram(particleProgram_.id);
    const engine::Mat4 viewProj = projection * view;
    glUniformMatrix4fv(particleProgram_.At("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    // Pixels per world unit at distance 1; the shader divides by the distance (w).
    glUniform1f(particleProgram_.At("uPixelsPerUnit"), projection[1][1] * viewport.Size().y * 0.5f);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // sparks and spray glow where they pile up
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particleData_.size() / 8));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::Draw(engine::Runtime& rt, const engine::Camera* camera,
                         const PixelRect& viewport) {
    const engine::Vec2 size = glm::max(viewport.Size(), engine::Vec2(1.0f));
    glViewport(static_cast<GLint>(viewport.min.x), static_cast<GLint>(viewport.min.y),
               static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(viewport.min.x), static_cast<GLint>(viewport.min.y),
              static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    const engine::Vec4 clearColor =
        camera != nullptr ? camera->clearColor : engine::Vec4(0.2f, 0.22f, 0.25f, 1.0f);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    engine::Mat4 view;
    engine::Mat4 projection;
    float farClip = 1000.0f;
    if (camera != nullptr) {
        view = camera->ViewMatrix();
        projection = camera->ProjectionMatrix();
        farClip = camera->farClip;
    } else {
        DefaultView(size.x / size.y, &view, &projection);
    }
    const engine::Mat4 viewProj = projection * view;
    const engine::Vec3 eye = engine::Vec3(glm::inverse(view)[3]);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // Our triangles are clockwise seen from their front (left-handed space, kept as it is by
    // the cameras' matrices).
    glFrontFace(GL_CW);
    DrawSky(clearColor, viewport);
    DrawGround(viewProj, eye, farClip, clearColor);

    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    for (engine::MeshRenderer* r : rt.FindComponents<engine::MeshRenderer>()) {
        if (!r->IsActiveAndEnabled() || !r->mesh) continue;
        const std::shared_ptr<engine::Mesh>& mesh = r->mesh.Shared();
        if (mesh->Vertices().empty() || mesh->Triangles().empty()) continue;
        const engine::Mat4 model = r->Owner().LocalToWorld();
        if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) continue;
        const GpuMesh* gpu = Upload(mesh);
        const std::vector<engine::AssetRef<engine::Material>> materials = r->GetSharedMaterials();
        const float distance = glm::length(engine::Vec3(model[3]) - eye);
        for (std::size_t i = 0; i < gpu->subMeshes.size(); ++i) {
            engine::Vec4 color(0.7f, 0.7f, 0.72f, 1.0f);
            unsigned texture = whiteTexture_;
            if (!materials.empty()) {
                const engine::Material* m = materials[std::min(i, materials.size() - 1)].Get();
                if (m != nullptr) {
                    if (m->HasColor(engine::Material::kColor)) color = m->Color();
                    if (m->mainTexture) texture = Upload(m->mainTexture.Shared());
                }
            }
            DrawItem item{gpu, gpu->subMeshes[i], model, color, texture, distance};
            (color.a < 0.999f ? transparent : opaque).push_back(item);
        }
    }
    DrawItems(opaque, viewProj, eye, false);
    DrawItems(transparent, viewProj, eye, true);
    DrawParticles(rt, view, projection, viewport);

    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    ForgetUnused();
}

}  // namespace frontend
