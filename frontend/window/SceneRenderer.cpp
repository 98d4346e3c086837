#include "frontend/window/SceneRenderer.h"

#include "frontend/window/Gl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "frontend/headless/ScreenCameras.h"
#include "frontend/window/GlProgram.h"

namespace frontend {
namespace {

// --- Shaders -------------------------------------------------------------------------------

// What changes slowly across a face is worked out at its corners: the fog, where the point
// falls in the shadow map, the light from the sky and floor around, and what a smooth surface
// mirrors of them. A software rasteriser pays for every instruction of the fragment shaders
// once a pixel, so those keep only what must be exact there: the key light, its shadow and its
// highlight.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uEye;
uniform float uFogDensity;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uF0;
uniform float uGloss;
uniform vec3 uLightDir;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out float vFog;
out vec3 vShadow;
out vec3 vAmbient;
out vec3 vMirror;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    float x = max(distance(world.xyz, uEye) - 20.0, 0.0) * uFogDensity;
    vFog = x / (1.0 + x);
    vec3 m = uNormalMatrix * aNormal;
    float length = length(m);
    vec3 n = length > 1e-6 ? m / length : vec3(0.0, 1.0, 0.0);
    vNormal = n;
    vUv = aUv;
    // Pushed out by about a texel along the normal of the side that faces the light (the
    // inner side of an open mesh may be the lit one): no acne, and no gap under the object.
    vec3 lightSide = dot(n, uLightDir) < 0.0 ? -n : n;
    vShadow = (uShadowMatrix * vec4(world.xyz + lightSide * uShadowOffset, 1.0)).xyz;
    vAmbient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    // The sky above, the floor below, more of it at grazing angles; the same on either side.
    vec3 v = normalize(uEye - world.xyz);
    float up = clamp(reflect(-v, n).y * 0.5 + 0.5, 0.0, 1.0);
    float f = 1.0 - abs(dot(n, v));
    float f2 = f * f;
    vMirror = mix(uGround, uSky, up) * (uF0 + (max(vec3(uGloss), uF0) - uF0) * (f2 * f2 * f)) *
              (0.3 + 0.7 * uGloss);
    gl_Position = uViewProj * world;
}
)";

// The shadow and the tone curve, shared by the meshes and the ground. Colours come in already
// linear (squared on the CPU: gamma 2, which the square root at the end undoes exactly, so a
// colour picked in the UI comes out as picked where the light falls fully).
constexpr const char* kLighting = R"(
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform vec3 uEye;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;

// A software rasteriser runs every side of a branch, so the number of taps is fixed when the
// program is built (SHADOW_TAPS), and points outside the light's box are lit by arithmetic.
#if SHADOW_TAPS == 0
float Shadow(vec3 s) { return 1.0; }
#else
float Shadow(vec3 s) {
    vec3 inside = step(vec3(0.0), s) * step(s, vec3(1.0));
    float lit = 1.0 - inside.x * inside.y * inside.z;
#if SHADOW_TAPS == 1
    return max(texture(uShadowMap, s), lit);
#else
    vec2 t = uShadowTexel;
    // Two or four filtered taps (on a diagonal, or on a turned square): a soft edge a few
    // texels wide; each filtered tap already blends four texels.
#if SHADOW_TAPS == 2
    return max(0.5 * (texture(uShadowMap, vec3(s.xy + vec2(-0.7, -0.3) * t, s.z)) +
                      texture(uShadowMap, vec3(s.xy + vec2(0.7, 0.3) * t, s.z))),
               lit);
#else
    float sum = texture(uShadowMap, vec3(s.xy + vec2(-1.0, -0.4) * t, s.z));
    sum += texture(uShadowMap, vec3(s.xy + vec2(0.4, -1.0) * t, s.z));
    sum += texture(uShadowMap, vec3(s.xy + vec2(1.0, 0.4) * t, s.z));
    sum += texture(uShadowMap, vec3(s.xy + vec2(-0.4, 1.0) * t, s.z));
    return max(sum * 0.25, lit);
#endif
#endif
}
#endif

// Linear light to the screen: a soft shoulder above 0.75, fog into the sky (its amount
// worked out per vertex), then gamma 2.
in float vFog;
vec4 Display(vec3 c, float alpha) {
    vec3 over = max(c - 0.75, 0.0);
    c = min(c, vec3(0.75)) + 0.25 * over / (over + 0.25);
    return vec4(sqrt(mix(c, uFogColor, vFog)), alpha);
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadow;
in vec3 vAmbient;
in vec3 vMirror;
uniform vec4 uColor;
uniform vec3 uDiffuse;
uniform vec3 uF0;
uniform vec3 uGlow;
uniform vec2 uSpecular;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    // Open meshes show their inner side too; it is lit as if it faced the viewer, and its
    // light from around is the other side's (the two always add up to sky and floor).
    float side = gl_FrontFacing ? 1.0 : -1.0;
    vec3 n = vNormal * (side * inversesqrt(max(dot(vNormal, vNormal), 1e-12)));
    vec3 ambient = gl_FrontFacing ? vAmbient : uSky + uGround - vAmbient;
    vec3 v = normalize(uEye - vWorld);
    vec3 h = normalize(uLightDir + v);
    float ndl = max(dot(n, uLightDir), 0.0);
    float f = 1.0 - max(dot(v, h), 0.0);
    float f2 = f * f;
    vec3 fresnel = uF0 + (1.0 - uF0) * (f2 * f2 * f);
    // `uSpecular` is the highlight's sharpness and its energy-keeping scale, both from gloss.
    float highlight = uSpecular.y * exp2(uSpecular.x * log2(max(dot(n, h), 1e-4)));
    vec3 diffuse = uDiffuse;
    float alpha = uColor.a;
#if TEXTURED
    vec4 texel = texture(uTexture, vUv);
    diffuse *= texel.rgb * texel.rgb;
    alpha *= texel.a;
#endif
    vec3 lit = diffuse * ambient + vMirror + uGlow +
               (diffuse + fresnel * highlight) * (uLightColor * (ndl * Shadow(vShadow)));
    fragColor = Display(lit, alpha);
}
)";

// The lean shading `auto` steps down to in the browser once its view is at its least scale:
// everything but the shadow is worked out at the corners (the light from around, what a smooth
// surface mirrors, the key light and its highlight), and a pixel takes only its shadow (one
// tap), its texel and the tone curve. A software rasteriser pays for every instruction of a
// fragment shader and every value handed to it once a pixel, which is most of a frame there;
// at a few hundred rows the corners' lighting looks much the same. A texel tints the whole
// light, not only the diffuse part.
constexpr const char* kLeanVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uEye;
uniform float uFogDensity;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uDiffuse;
uniform vec3 uF0;
uniform vec3 uGlow;
uniform float uGloss;
uniform vec2 uSpecular;
uniform float uTwoSided;
out vec2 vUv;
out float vFog;
out vec3 vShadow;
out vec3 vBase;
out vec3 vLight;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    float x = max(distance(world.xyz, uEye) - 20.0, 0.0) * uFogDensity;
    vFog = x / (1.0 + x);
    vec3 m = uNormalMatrix * aNormal;
    float length = length(m);
    vec3 n = length > 1e-6 ? m / length : vec3(0.0, 1.0, 0.0);
    vUv = aUv;
    vec3 lightSide = dot(n, uLightDir) < 0.0 ? -n : n;
    vShadow = (uShadowMatrix * vec4(world.xyz + lightSide * uShadowOffset, 1.0)).xyz;
    vec3 v = normalize(uEye - world.xyz);
    // An open mesh's inner side is lit as if it faced the viewer.
    if (uTwoSided > 0.5 && dot(n, v) < 0.0) n = -n;
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float up = clamp(reflect(-v, n).y * 0.5 + 0.5, 0.0, 1.0);
    float f = 1.0 - abs(dot(n, v));
    float f2 = f * f;
    vec3 mirror = mix(uGround, uSky, up) * (uF0 + (max(vec3(uGloss), uF0) - uF0) * (f2 * f2 * f)) *
                  (0.3 + 0.7 * uGloss);
    vec3 h = normalize(uLightDir + v);
    float ndl = max(dot(n, uLightDir), 0.0);
    float g = 1.0 - max(dot(v, h), 0.0);
    float g2 = g * g;
    vec3 fresnel = uF0 + (1.0 - uF0) * (g2 * g2 * g);
    float highlight = uSpecular.y * exp2(uSpecular.x * log2(max(dot(n, h), 1e-4)));
    vBase = uDiffuse * ambient + mirror + uGlow;
    vLight = (uDiffuse + fresnel * highlight) * (uLightColor * ndl);
    gl_Position = uViewProj * world;
}
)";

constexpr const char* kLeanFragment = R"(
in vec2 vUv;
in vec3 vShadow;
in vec3 vBase;
in vec3 vLight;
uniform vec4 uColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec3 lit = vBase + vLight * Shadow(vShadow);
    float alpha = uColor.a;
#if TEXTURED
    vec4 texel = texture(uTexture, vUv);
    lit *= texel.rgb * texel.rgb;
    alpha *= texel.a;
#endif
    fragColor = Display(lit, alpha);
}
)";

constexpr const char* kGroundVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform float uFogDensity;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
out vec3 vWorld;
out float vFog;
out vec3 vShadow;
void main() {
    vWorld = aPosition;
    float x = max(distance(aPosition, uEye) - 20.0, 0.0) * uFogDensity;
    vFog = x / (1.0 + x);
    vShadow = (uShadowMatrix * vec4(aPosition + vec3(0.0, uShadowOffset, 0.0), 1.0)).xyz;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr const char* kGroundFragment = R"(
in vec3 vWorld;
in vec3 vShadow;
uniform float uGridFade;
out vec4 fragColor;
float Lines(vec2 coord, vec2 width) {
    vec2 d = abs(fract(coord - 0.5) - 0.5) / width;
    return 1.0 - min(min(d.x, d.y), 1.0);
}
void main() {
    vec2 xz = vWorld.xz;
    vec2 width = max(fwidth(xz), vec2(1e-4));
    float distance = length(xz - uEye.xz);
    // Fine lines give way to the 10 m lines with distance, before they shimmer.
    float fine = 1.0 - smoothstep(12.0, 35.0, distance);
    float coarse = 1.0 - smoothstep(60.0, uGridFade, distance);
    vec3 color = vec3(0.36, 0.37, 0.38);
    color = mix(color, vec3(0.44, 0.45, 0.47), Lines(xz, width) * 0.7 * fine);
    color = mix(color, vec3(0.55, 0.56, 0.59), Lines(xz * 0.1, width * 0.1) * 0.85 * coarse);
    // The floor faces straight up: its light is the same everywhere but for the shadows.
    float shadow = Shadow(vShadow);
    vec3 lit = color * color * (uSky + uLightColor * (uLightDir.y * shadow));
    fragColor = Display(lit, 1.0);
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
    fragColor = vec4(mix(uHorizon, uZenith, t * t * (3.0 - 2.0 * t)), 1.0);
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

constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

constexpr const char* kPostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The edge filter: finds the direction of an edge from the luma of the four diagonal
// neighbours and blends two samples along it; flat areas come through as they are. The
// neighbours are read texel by texel, which costs a software rasteriser far less than a
// filtered read, and only the two samples along the edge are filtered. Every pixel pays for
// every read (both sides of a branch run), so there is no early way out.
constexpr const char* kPostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
uniform ivec2 uLast;
out vec4 fragColor;
vec3 At(ivec2 p) { return texelFetch(uScene, clamp(p, ivec2(0), uLast), 0).rgb; }
void main() {
    const vec3 toLuma = vec3(0.299, 0.587, 0.114);
    ivec2 p = ivec2(vUv / uTexel);
    vec3 m = At(p);
    float lNW = dot(At(p + ivec2(-1, -1)), toLuma);
    float lNE = dot(At(p + ivec2(1, -1)), toLuma);
    float lSW = dot(At(p + ivec2(-1, 1)), toLuma);
    float lSE = dot(At(p + ivec2(1, 1)), toLuma);
    float lM = dot(m, toLuma);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    bool even = lMax - lMin < max(0.0312, lMax * 0.125);
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel * (1.0 / 6.0);
    vec3 a = 0.5 * (texture(uScene, vUv - dir).rgb + texture(uScene, vUv + dir).rgb);
    float lA = dot(a, toLuma);
    fragColor = vec4((even || lA < lMin || lA > lMax) ? m : a, 1.0);
}
)";

// The filtered view stretched onto the window: one filtered read a pixel. A drawn triangle
// costs the software rasteriser less than its general blit.
constexpr const char* kStretchFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

// --- GL helpers ----------------------------------------------------------------------------

// A lit fragment shader is its variant's defines, the lighting block, then its own main;
// `defines` is null for the others.
unsigned Link(const char* vertex, const char* fragment, const char* defines, std::string* error) {
    if (defines == nullptr) return LinkProgram({vertex}, {fragment}, error);
    return LinkProgram({vertex}, {"#version 330 core\n", defines, kLighting, fragment}, error);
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

// True when the mesh is closed and its faces turn one way: every edge (between corners at the
// same place, whichever vertices carry them) is shared by two triangles that run along it in
// opposite directions. Its back faces can then only be seen from inside it, and are left out,
// which saves a software rasteriser the shading of half its triangles.
bool IsClosed(const engine::Mesh& mesh) {
    const std::vector<engine::Vec3>& v = mesh.Vertices();
    const std::vector<std::uint32_t>& t = mesh.Triangles();
    if (t.empty() || t.size() % 3 != 0) return false;
    auto bits = [](float f) {
        std::uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    std::unordered_map<std::uint64_t, std::uint32_t> place;  // position -> corner number
    std::vector<std::uint32_t> corner(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::uint64_t h = 1469598103934665603ull;
        for (float f : {v[i].x + 0.0f, v[i].y + 0.0f, v[i].z + 0.0f}) {
            h = (h ^ bits(f)) * 1099511628211ull;
        }
        corner[i] = place.emplace(h, static_cast<std::uint32_t>(place.size())).first->second;
    }
    std::unordered_map<std::uint64_t, int> edges;  // directed edge -> times used
    edges.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = t[i + k];
            const std::uint32_t b = t[i + (k + 1) % 3];
            if (a >= v.size() || b >= v.size()) return false;
            const std::uint64_t key = (std::uint64_t{corner[a]} << 32) | corner[b];
            if (corner[a] == corner[b] || ++edges[key] > 1) return false;
        }
    }
    for (const auto& [key, count] : edges) {
        const std::uint64_t back = (key << 32) | (key >> 32);
        if (edges.find(back) == edges.end()) return false;
    }
    return true;
}

// True when every edge among the triangles from index `start` on (`count` indices) is run
// along as often one way as the other, between corners at the same place: the triangles close
// up into surfaces that each have an inside and an outside, though several may meet at an
// edge (boxes side by side). From outside all of them, what such surfaces turn away is always
// hidden behind what they turn towards the viewer.
bool ClosesUp(const engine::Mesh& mesh, std::size_t start, std::size_t count) {
    const std::vector<engine::Vec3>& v = mesh.Vertices();
    const std::vector<std::uint32_t>& t = mesh.Triangles();
    if (count == 0 || count % 3 != 0 || start + count > t.size()) return false;
    auto bits = [](float f) {
        std::uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    std::unordered_map<std::uint64_t, std::uint32_t> place;  // position -> corner number
    std::unordered_map<std::uint32_t, std::uint32_t> corner;  // vertex -> corner number
    const auto cornerOf = [&](std::uint32_t i) {
        const auto found = corner.find(i);
        if (found != corner.end()) return found->second;
        std::uint64_t h = 1469598103934665603ull;
        for (float f : {v[i].x + 0.0f, v[i].y + 0.0f, v[i].z + 0.0f}) {
            h = (h ^ bits(f)) * 1099511628211ull;
        }
        const std::uint32_t c =
            place.emplace(h, static_cast<std::uint32_t>(place.size())).first->second;
        corner.emplace(i, c);
        return c;
    };
    std::unordered_map<std::uint64_t, int> balance;  // edge (lower corner first) -> runs
    balance.reserve(count);
    for (std::size_t i = start; i < start + count; i += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = t[i + k];
            const std::uint32_t b = t[i + (k + 1) % 3];
            if (a >= v.size() || b >= v.size()) return false;
            const std::uint32_t ca = cornerOf(a);
            const std::uint32_t cb = cornerOf(b);
            if (ca == cb) return false;
            const std::uint64_t key = ca < cb ? (std::uint64_t{ca} << 32) | cb
                                              : (std::uint64_t{cb} << 32) | ca;
            balance[key] += ca < cb ? 1 : -1;
        }
    }
    for (const auto& [key, runs] : balance) {
        if (runs != 0) return false;
    }
    return true;
}

// One mipmap level down: each texel of the `w` x `h` result is the mean of the four texels of
// `from` (`width` x `height`, RGBA) under it; a side of one texel is read twice, and an odd
// last row or column is left out, as the halved size leaves it.
void HalveTexels(const std::uint8_t* from, int width, int height, int w, int h,
                 std::vector<std::uint8_t>& into) {
    into.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        const int y0 = std::min(y * 2, height - 1);
        const int y1 = std::min(y * 2 + 1, height - 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::min(x * 2, width - 1);
            const int x1 = std::min(x * 2 + 1, width - 1);
            const auto at = [&](int tx, int ty) {
                return from + (static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(tx)) * 4;
            };
            const std::uint8_t* a = at(x0, y0);
            const std::uint8_t* b = at(x1, y0);
            const std::uint8_t* c = at(x0, y1);
            const std::uint8_t* d = at(x1, y1);
            std::uint8_t* out = into.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            for (int k = 0; k < 4; ++k) {
                out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
    }
}

// Gamma 2 both ways, as the shaders end with a square root.
engine::Vec3 ToLinear(const engine::Vec3& c) {
    const engine::Vec3 x = glm::max(c, engine::Vec3(0.0f));
    return x * x;
}

engine::Vec3 Horizon(const engine::Vec4& clear) {
    return glm::mix(engine::Vec3(clear), engine::Vec3(0.78f, 0.82f, 0.88f), 0.45f);
}

// Where the key light comes from, and its colour and that of the sky and floor around.
const engine::Vec3 kLightDir = glm::normalize(engine::Vec3(0.35f, 1.0f, -0.45f));
const engine::Vec3 kLightColor(1.05f, 1.0f, 0.92f);
const engine::Vec3 kSkyAmbient(0.30f, 0.34f, 0.40f);
const engine::Vec3 kGroundAmbient(0.15f, 0.14f, 0.13f);
constexpr float kFogDensity = 0.011f;

// Indices in a run of a mesh that a view may leave out: small enough that a hall's walls and
// trusses behind the camera fall out, large enough that the runs in sight cost few draws.
constexpr std::size_t kPieceIndices = 3 * 192;

// 64-bit FNV-1a over raw bytes: what the shadow map shows, to tell whether it must be redrawn.
void Mix(std::uint64_t& h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

}  // namespace

bool ParseRenderQuality(std::string_view text, RenderQuality* quality) {
    if (text == "low") {
        *quality = RenderQuality::Low;
    } else if (text == "high") {
        *quality = RenderQuality::High;
    } else if (text == "auto") {
        *quality = RenderQuality::Auto;
    } else {
        return false;
    }
    return true;
}

ViewVolume::ViewVolume(const engine::Mat4& m) {
    // A point is seen where -w <= x, y, z <= w in clip space: each plane is the matrix's last
    // row plus or minus one of the others.
    const engine::Mat4 t = glm::transpose(m);
    const engine::Vec4 w = t[3];
    for (int axis = 0; axis < 3; ++axis) {
        planes_[axis * 2] = w + t[axis];
        planes_[axis * 2 + 1] = w - t[axis];
    }
    for (engine::Vec4& p : planes_) {
        const float length = glm::length(engine::Vec3(p));
        if (length > 0.0f && std::isfinite(length)) p /= length;
    }
}

bool ViewVolume::Outside(const engine::Vec3& center, float radius) const {
    for (const engine::Vec4& p : planes_) {
        if (glm::dot(engine::Vec3(p), center) + p.w < -radius) return true;
    }
    return false;
}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    for (unsigned p : {meshPrograms_[0], meshPrograms_[1], meshPrograms_[2], meshPrograms_[3],
                       groundProgram_, skyProgram_, particleProgram_, depthProgram_, postProgram_,
                       stretchProgram_}) {
        if (p != 0) glDeleteProgram(p);
    }
    const GLuint vaos[] = {emptyVao_, groundVao_, particleVao_};
    glDeleteVertexArrays(3, vaos);
    const GLuint buffers[] = {groundVbo_, particleVbo_};
    glDeleteBuffers(2, buffers);
    const GLuint textures[] = {whiteTexture_, shadowTexture_, sceneColor_, filteredColor_,
                               insetColor_};
    glDeleteTextures(5, textures);
    const GLuint fbos[] = {shadowFbo_, sceneFbo_, filteredFbo_, insetFbo_};
    glDeleteFramebuffers(4, fbos);
    const GLuint renderbuffers[] = {sceneDepth_, insetDepth_};
    glDeleteRenderbuffers(2, renderbuffers);
}

bool SceneRenderer::Init(RenderQuality quality, std::string* error) {
    quality_ = quality;
    shadowSize_ = quality == RenderQuality::High ? 1536 : 1024;
    shadowTaps_ = quality == RenderQuality::Low ? 1 : quality == RenderQuality::High ? 4 : 2;
    renderScale_ = quality == RenderQuality::Low ? 0.75f : 1.0f;

    // The shadow map: depth only, compared in the sampler so that a filtered read is a soft
    // shadow test.
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // 16 bits over the light's 80 m of depth are steps of about a millimetre, which the slope
    // offset covers; the map takes half the memory of a 24-bit one.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool shadowReady = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowReady) shadowTaps_ = 0;  // draw unshadowed rather than not at all

    // Each lit program is built for the taps it takes and for textured or plain surfaces.
    const std::string taps = "#define SHADOW_TAPS " + std::to_string(shadowTaps_) + "\n";
    const std::string plain = taps + "#define TEXTURED 0\n";
    const std::string textured = taps + "#define TEXTURED 1\n";
    meshPrograms_[0] = Link(kMeshVertex, kMeshFragment, plain.c_str(), error);
    meshPrograms_[1] =
        meshPrograms_[0] != 0 ? Link(kMeshVertex, kMeshFragment, textured.c_str(), error) : 0;
    groundProgram_ =
        meshPrograms_[1] != 0 ? Link(kGroundVertex, kGroundFragment, plain.c_str(), error) : 0;
    skyProgram_ = groundProgram_ != 0 ? Link(kSkyVertex, kSkyFragment, nullptr, error) : 0;
    particleProgram_ =
        skyProgram_ != 0 ? Link(kParticleVertex, kParticleFragment, nullptr, error) : 0;
    depthProgram_ = particleProgram_ != 0 ? Link(kDepthVertex, kDepthFragment, nullptr, error) : 0;
    postProgram_ = depthProgram_ != 0 ? Link(kPostVertex, kPostFragment, nullptr, error) : 0;
    if (postProgram_ == 0) return false;
    stretchProgram_ = Link(kPostVertex, kStretchFragment, nullptr, error);
    if (stretchProgram_ == 0) return false;
#ifdef __EMSCRIPTEN__
    if (quality == RenderQuality::Auto) {
        const std::string leanTaps =
            "#define SHADOW_TAPS " + std::to_string(std::min(shadowTaps_, 1)) + "\n";
        meshPrograms_[2] =
            Link(kLeanVertex, kLeanFragment, (leanTaps + "#define TEXTURED 0\n").c_str(), error);
        meshPrograms_[3] =
            meshPrograms_[2] != 0
                ? Link(kLeanVertex, kLeanFragment, (leanTaps + "#define TEXTURED 1\n").c_str(),
                       error)
                : 0;
        if (meshPrograms_[3] == 0) return false;
    }
#endif

    for (auto [program, u] : {std::pair{meshPrograms_[0], &meshU_[0]},
                              {meshPrograms_[1], &meshU_[1]},
                              {meshPrograms_[2], &meshU_[2]},
                              {meshPrograms_[3], &meshU_[3]},
                              {groundProgram_, &groundU_}}) {
        if (program == 0) continue;
        auto at = [program = program](const char* name) {
            return glGetUniformLocation(program, name);
        };
        *u = LitUniforms{at("uModel"),
                         at("uViewProj"),
                         at("uNormalMatrix"),
                         at("uColor"),
                         at("uGlow"),
                         at("uGloss"),
                         at("uMetal"),
                         at("uTexture"),
                         at("uLightDir"),
                         at("uLightColor"),
                         at("uSky"),
                         at("uGround"),
                         at("uFogColor"),
                         at("uFogDensity"),
                         at("uEye"),
                         at("uShadowMap"),
                         at("uShadowMatrix"),
                         at("uShadowOffset"),
                         at("uGridFade"),
                         at("uSpecular"),
                         at("uShadowTexel"),
                         at("uDiffuse"),
                         at("uF0"),
                         at("uTwoSided")};
    }
    skyViewport_ = glGetUniformLocation(skyProgram_, "uViewport");
    skyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
    skyZenith_ = glGetUniformLocation(skyProgram_, "uZenith");
    particleViewProj_ = glGetUniformLocation(particleProgram_, "uViewProj");
    particlePixels_ = glGetUniformLocation(particleProgram_, "uPixelsPerUnit");
    depthModel_ = glGetUniformLocation(depthProgram_, "uModel");
    depthLightViewProj_ = glGetUniformLocation(depthProgram_, "uLightViewProj");
    postScene_ = glGetUniformLocation(postProgram_, "uScene");
    postTexel_ = glGetUniformLocation(postProgram_, "uTexel");
    postLast_ = glGetUniformLocation(postProgram_, "uLast");
    stretchScene_ = glGetUniformLocation(stretchProgram_, "uScene");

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

engine::Camera* SceneRenderer::MainCamera(const FrameScene& scene, const engine::Camera* other) {
    return ScreenCamera(scene, other);
}

void SceneRenderer::DefaultView(float aspect, engine::Mat4* view, engine::Mat4* projection) {
    *view = glm::lookAtLH(engine::Vec3(0.0f, 4.5f, -11.0f), engine::Vec3(0.0f, 0.8f, 0.0f),
                          engine::kUp);
    *projection = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
}

SceneRenderer::GpuMesh* SceneRenderer::Upload(const std::shared_ptr<engine::Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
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
    uploadData_.clear();
    uploadData_.reserve(positions.size() * 8);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const engine::Vec2 t = i < uv.size() ? uv[i] : engine::Vec2(0.0f);
        uploadData_.insert(uploadData_.end(), {positions[i].x, positions[i].y, positions[i].z,
                                               normals[i].x, normals[i].y, normals[i].z, t.x, t.y});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uploadData_.size() * sizeof(float)),
                 uploadData_.data(), GL_STATIC_DRAW);
    // The driver keeps its own copy: the room a large mesh (a hall, a track) took here goes
    // back at once rather than staying for the rest of the run.
    constexpr std::size_t kKeptFloats = 256 * 1024;
    if (uploadData_.capacity() > kKeptFloats) std::vector<float>().swap(uploadData_);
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
    g.closed = IsClosed(*mesh);
    g.closedParts.assign(g.subMeshes.size(), g.closed);
    if (!g.closed) {
        for (std::size_t k = 0; k < g.subMeshes.size(); ++k) {
            g.closedParts[k] = ClosesUp(*mesh, g.subMeshes[k].start, g.subMeshes[k].count);
        }
    }
    g.pieces.clear();
    for (std::size_t k = 0; k < g.subMeshes.size(); ++k) {
        const engine::SubMesh& sub = g.subMeshes[k];
        for (std::size_t start = sub.start; start < sub.start + sub.count;
             start += kPieceIndices) {
            const std::size_t count = std::min(kPieceIndices, sub.start + sub.count - start);
            engine::Vec3 lo(std::numeric_limits<float>::max());
            engine::Vec3 hi(-std::numeric_limits<float>::max());
            for (std::size_t i = start; i < start + count && i < triangles.size(); ++i) {
                lo = glm::min(lo, positions[triangles[i]]);
                hi = glm::max(hi, positions[triangles[i]]);
            }
            const engine::Vec3 center = (lo + hi) * 0.5f;
            float radius = 0.0f;
            for (std::size_t i = start; i < start + count && i < triangles.size(); ++i) {
                radius = std::max(radius, glm::length(positions[triangles[i]] - center));
            }
            g.pieces.push_back({k, {start, count}, center, radius});
        }
    }
    return &g;
}

unsigned SceneRenderer::Upload(const std::shared_ptr<engine::Texture>& texture) {
    const auto* readable = dynamic_cast<const engine::Texture2D*>(texture.get());
    if (readable == nullptr) return whiteTexture_;
    GpuTexture& g = textures_[texture.get()];
    if (g.id != 0 && g.version == readable->Version() && g.source.lock() == texture) return g.id;
    const bool fresh = g.id == 0 || g.source.lock() != texture;
    if (g.id == 0) glGenTextures(1, &g.id);
    g.source = texture;
    g.version = readable->Version();
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Our pixel rows run from the bottom up, as GL expects them. Texels are display colours;
    // the shader squares them into light. A texture painted in play keeps its storage and
    // only has its texels replaced.
    // The smaller levels are made here, each texel the mean of the four above it: the
    // driver's own mipmap generation builds drawing programs of its own the first time, which
    // on a software rasteriser took longer than the rest of the first picture.
    int width = readable->Width();
    int height = readable->Height();
    const std::uint8_t* level = readable->Pixels().data();
    for (int n = 0;; ++n) {
        if (fresh) {
            glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         level);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, n, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                            level);
        }
        if (width == 1 && height == 1) break;
        const int w = std::max(width / 2, 1);
        const int h = std::max(height / 2, 1);
        HalveTexels(level, width, height, w, h, mipData_[n % 2]);
        level = mipData_[n % 2].data();
        width = w;
        height = h;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap =
        readable->wrapMode == engine::TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return g.id;
}

void SceneRenderer::ForgetGone() {
    // Whatever nobody holds any more can never be drawn again: it goes before the frame
    // uploads anything, so a new scene's meshes do not come while the last one's are still here.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

SceneRenderer::View SceneRenderer::MakeView(const engine::Camera* camera,
                                            const engine::Vec2& size) const {
    View v;
    v.farClip = 1000.0f;
    v.clearColor = engine::Vec4(0.2f, 0.22f, 0.25f, 1.0f);
    if (camera != nullptr) {
        v.view = camera->ViewMatrix();
        v.projection = camera->ProjectionMatrix();
        v.farClip = camera->farClip;
        v.clearColor = camera->clearColor;
    } else {
        DefaultView(size.x / size.y, &v.view, &v.projection);
    }
    v.viewProj = v.projection * v.view;
    const engine::Mat4 inverse = glm::inverse(v.view);
    v.eye = engine::Vec3(inverse[3]);
    v.forward = glm::normalize(engine::Vec3(inverse[2]));
    return v;
}

void SceneRenderer::CollectItems(const FrameScene& scene, const engine::Vec3& eye) {
    opaque_.clear();
    transparent_.clear();
    std::uint32_t order = 0;
    for (engine::MeshRenderer* r : scene.renderers) {
        if (!r->IsActiveAndEnabled() || !r->mesh) continue;
        const std::shared_ptr<engine::Mesh>& mesh = r->mesh.Shared();
        if (mesh->Vertices().empty() || mesh->Triangles().empty()) continue;
        const engine::Mat4 model = r->Owner().LocalToWorld();
        const float det = glm::determinant(glm::mat3(model));
        if (!(std::abs(det) >= 1e-12f) || !std::isfinite(det)) continue;
        const GpuMesh* gpu = Upload(mesh);
        const float distance = glm::length(engine::Vec3(model[3]) - eye);
        const float stretch = std::max({glm::length(engine::Vec3(model[0])),
                                        glm::length(engine::Vec3(model[1])),
                                        glm::length(engine::Vec3(model[2]))});
        const std::size_t slots = r->MaterialCount();
        for (std::size_t i = 0; i < gpu->subMeshes.size(); ++i) {
            DrawItem item{gpu,
                          gpu->subMeshes[i],
                          model,
                          engine::Vec4(0.7f, 0.7f, 0.72f, 1.0f),
                          engine::Vec3(0.0f),
                          engine::Material::kDefaultGloss,
                          0.0f,
                          whiteTexture_,
                          distance,
                          r->castShadows,
                          engine::Vec3(0.0f),
                          0.0f,
                          i,
                          0};
            if (slots > 0) {
                if (const engine::Material* m = r->SharedMaterialAt(std::min(i, slots - 1))) {
                    if (m->HasColor(engine::Material::kColor)) item.color = m->Color();
                    if (m->HasColor(engine::Material::kGlow)) {
                        item.glow = engine::Vec3(m->GetColor(engine::Material::kGlow));
                    }
                    item.gloss = std::clamp(
                        m->GetFloat(engine::Material::kGloss, engine::Material::kDefaultGloss),
                        0.0f, 1.0f);
                    item.metal =
                        std::clamp(m->GetFloat(engine::Material::kMetal, 0.0f), 0.0f, 1.0f);
                    if (m->mainTexture) item.texture = Upload(m->mainTexture.Shared());
                }
            }
            std::vector<DrawItem>& into = item.color.a < 0.999f ? transparent_ : opaque_;
            for (const GpuMesh::Piece& piece : gpu->pieces) {
                if (piece.subMesh != i) continue;
                item.range = piece.range;
                item.center = engine::Vec3(model * engine::Vec4(piece.center, 1.0f));
                item.radius = piece.radius * stretch;
                item.order = order++;
                into.push_back(item);
            }
        }
    }
    // Opaque surfaces near to far, so that what they hide is never shaded (binds are cheap
    // beside shading on a software rasteriser); see-through ones far to near, so that each
    // blends over what lies behind it.
    // Ties keep the order they came in: a submesh's runs stay together and in order, and
    // coplanar surfaces of one renderer (lanes painted on a floor) keep which is drawn last.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
    });
    std::sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.distance > b.distance || (a.distance == b.distance && a.order < b.order);
    });
}

void SceneRenderer::KeepSeen(std::vector<DrawItem>& items, const ViewVolume& volume) {
    // What lies behind the camera or off to the side costs a software rasteriser its vertices
    // and its triangles' setup though it covers no pixel; the order of the rest stays.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const DrawItem& item) {
                                   return volume.Outside(item.center, item.radius);
                               }),
                items.end());
    JoinRuns(items);
}

void SceneRenderer::JoinRuns(std::vector<DrawItem>& items) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        DrawItem& last = items[kept > 0 ? kept - 1 : 0];
        const DrawItem& next = items[i];
        if (kept > 0 && next.mesh == last.mesh && next.subMesh == last.subMesh &&
            next.order == last.order + 1 &&
            next.range.start == last.range.start + last.range.count) {
            last.range.count += next.range.count;
            last.order = next.order;
            continue;
        }
        items[kept++] = next;
    }
    items.resize(kept);
}

void SceneRenderer::UpdateShadow(const View& view) {
    if (shadowTaps_ == 0) return;
    // The light looks at the stretch of floor the camera looks at: the point where its line of
    // sight meets the floor (or a point ahead when it looks up), over a square that grows with
    // the distance to it.
    float reach = 14.0f;
    if (view.forward.y < -0.05f) reach = std::clamp(view.eye.y / -view.forward.y, 3.0f, 40.0f);
    const engine::Vec3 focus = view.eye + view.forward * reach;
    const float radius = std::clamp(reach * 0.9f + 5.0f, 8.0f, 40.0f);
    const float depth = 80.0f;
    const engine::Vec3 up = std::abs(kLightDir.z) < 0.99f ? engine::Vec3(0, 0, 1) : engine::kUp;
    engine::Mat4 lightView = glm::lookAtLH(focus + kLightDir * (depth * 0.5f), focus, up);
    // Whole texels only, so that a moving camera does not make the shadow edges crawl.
    const float texel = 2.0f * radius / static_cast<float>(shadowSize_);
    engine::Vec4 origin = lightView * engine::Vec4(0, 0, 0, 1);
    lightView[3].x -= origin.x - std::floor(origin.x / texel) * texel;
    lightView[3].y -= origin.y - std::floor(origin.y / texel) * texel;
    const engine::Mat4 lightProj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, depth);
    const engine::Mat4 lightViewProj = lightProj * lightView;

    // Only what stands in the light's box can cast into its map (the camera may not see it).
    const ViewVolume lightBox(lightViewProj);
    casters_.clear();
    for (const DrawItem& item : opaque_) {
        if (item.castsShadow && !lightBox.Outside(item.center, item.radius)) {
            casters_.push_back(item);
        }
    }
    JoinRuns(casters_);
    std::uint64_t signature = 1469598103934665603ull;
    Mix(signature, glm::value_ptr(lightViewProj), sizeof(engine::Mat4));
    for (const DrawItem& item : casters_) {
        Mix(signature, &item.mesh, sizeof item.mesh);
        Mix(signature, &item.mesh->version, sizeof item.mesh->version);
        Mix(signature, &item.range, sizeof item.range);
        Mix(signature, glm::value_ptr(item.model), sizeof(engine::Mat4));
    }
    const bool drewLast = shadowDrawnLast_;
    shadowDrawnLast_ = false;
    if (shadowValid_ && signature == shadowSignature_) return;
    // In `auto` a map drawn on the frame before serves one more frame while things move (the
    // shadows a 60th of a second behind), which halves the light's passes during play. The
    // map keeps the light's box it was drawn with.
    if (shadowValid_ && drewLast && quality_ == RenderQuality::Auto) return;
    shadowDrawnLast_ = true;
    lightViewProj_ = lightViewProj;
    const engine::Mat4 toTexture = glm::translate(engine::Mat4(1.0f), engine::Vec3(0.5f)) *
                                   glm::scale(engine::Mat4(1.0f), engine::Vec3(0.5f));
    shadowMatrix_ = toTexture * lightViewProj_;
    shadowTexelWorld_ = texel;
    shadowSignature_ = signature;
    shadowValid_ = true;
    ++shadowPasses_;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(depthLightViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    unsigned boundVao = 0;
    for (const DrawItem& item : casters_) {
        if (item.mesh->vao != boundVao) {
            boundVao = item.mesh->vao;
            glBindVertexArray(boundVao);
        }
        glUniformMatrix4fv(depthModel_, 1, GL_FALSE, glm::value_ptr(item.model));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.range.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(item.range.start * sizeof(std::uint32_t)));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::SetLighting(const LitUniforms& u, const View& view) {
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniform3fv(u.lightDir, 1, glm::value_ptr(kLightDir));
    glUniform3fv(u.lightColor, 1, glm::value_ptr(kLightColor));
    glUniform3fv(u.sky, 1, glm::value_ptr(kSkyAmbient));
    glUniform3fv(u.ground, 1, glm::value_ptr(kGroundAmbient));
    const engine::Vec3 fog = ToLinear(Horizon(view.clearColor));
    glUniform3fv(u.fogColor, 1, glm::value_ptr(fog));
    glUniform1f(u.fogDensity, kFogDensity);
    glUniform3fv(u.eye, 1, glm::value_ptr(view.eye));
    glUniform1i(u.texture, 0);
    glUniform1i(u.shadowMap, 1);
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
    glUniform1f(u.shadowOffset, shadowTexelWorld_ * 1.5f);
    glUniform2f(u.shadowTexel, 1.0f / static_cast<float>(shadowSize_),
                1.0f / static_cast<float>(shadowSize_));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::DrawSky(const View& view, const PixelRect& viewport) {
    // At the far plane, where nothing has been drawn.
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    glUniform4f(skyViewport_, viewport.min.x, viewport.min.y, viewport.Size().x, viewport.Size().y);
    const engine::Vec3 horizon = Horizon(view.clearColor);
    const engine::Vec3 zenith =
        glm::mix(engine::Vec3(view.clearColor), engine::Vec3(0.1f, 0.16f, 0.3f), 0.35f);
    glUniform3fv(skyHorizon_, 1, glm::value_ptr(horizon));
    glUniform3fv(skyZenith_, 1, glm::value_ptr(zenith));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawGround(const View& view) {
    // A square around the viewer, a little below 0 so floors built at 0 cover it.
    const float half = std::clamp(view.farClip, 50.0f, 400.0f);
    const float y = -0.02f;
    const float cx = std::round(view.eye.x);
    const float cz = std::round(view.eye.z);
    const float quad[] = {cx - half, y, cz - half, cx - half, y, cz + half,
                          cx + half, y, cz + half, cx - half, y, cz - half,
                          cx + half, y, cz + half, cx + half, y, cz - half};
    glBindBuffer(GL_ARRAY_BUFFER, groundVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    glUseProgram(groundProgram_);
    SetLighting(groundU_, view);
    glUniform1f(groundU_.gridFade, std::max(half * 0.55f, 61.0f));
    glBindVertexArray(groundVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void SceneRenderer::DrawItems(std::vector<DrawItem>& items, const View& view, bool transparent) {
    if (items.empty()) return;
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    // The lighting is set once in each program; a surface picks the one for its texture.
    const int first = Lean() ? 2 : 0;
    for (int k = first; k < first + 2; ++k) {
        glUseProgram(meshPrograms_[k]);
        SetLighting(meshU_[k], view);
    }
    int bound = -1;
    unsigned boundVao = 0;
    unsigned boundTexture = 0;
    bool culling = false;
    bool mirrored = false;
    for (const DrawItem& item : items) {
        // A closed mesh shows only its front faces; a mirrored one has them turned the other way.
        // A see-through surface shows its far side through its near one, so only a mesh closed
        // as a whole leaves that out; an opaque one may leave out what any closed part turns
        // away.
        const bool cull = transparent ? item.mesh->closed : item.mesh->closedParts[item.subMesh];
        if (cull != culling) {
            culling = cull;
            if (culling) {
                glEnable(GL_CULL_FACE);
            } else {
                glDisable(GL_CULL_FACE);
            }
        }
        const bool flips = glm::determinant(glm::mat3(item.model)) < 0.0f;
        if (flips != mirrored) {
            mirrored = flips;
            glFrontFace(mirrored ? GL_CCW : GL_CW);
        }
        const int k = first + (item.texture != whiteTexture_ ? 1 : 0);
        if (k != bound) {
            bound = k;
            glUseProgram(meshPrograms_[k]);
        }
        const LitUniforms& u = meshU_[k];
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        const engine::Vec3 albedo = ToLinear(engine::Vec3(item.color));
        glUniform4f(u.color, albedo.x, albedo.y, albedo.z, item.color.a);
        const engine::Vec3 diffuse = albedo * (1.0f - item.metal);
        glUniform3fv(u.diffuse, 1, glm::value_ptr(diffuse));
        const engine::Vec3 f0 = glm::mix(engine::Vec3(0.04f), albedo, item.metal);
        glUniform3fv(u.f0, 1, glm::value_ptr(f0));
        const engine::Vec3 glow = ToLinear(item.glow);
        glUniform3fv(u.glow, 1, glm::value_ptr(glow));
        glUniform1f(u.gloss, item.gloss);
        if (u.twoSided >= 0) glUniform1f(u.twoSided, cull ? 0.0f : 1.0f);
        // Normalised highlight: the sharper it is, the brighter its peak.
        const float power = std::exp2(item.gloss * 11.0f + 1.0f);
        glUniform2f(u.specular, power, (power + 8.0f) * 0.125f);
        if (item.texture != boundTexture) {
            boundTexture = item.texture;
            glBindTexture(GL_TEXTURE_2D, boundTexture);
        }
        if (item.mesh->vao != boundVao) {
            boundVao = item.mesh->vao;
            glBindVertexArray(boundVao);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.range.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(item.range.start * sizeof(std::uint32_t)));
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    if (transparent) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

void SceneRenderer::DrawParticles(const FrameScene& scene, const View& view,
                                  const PixelRect& viewport) {
    particleData_.clear();
    for (engine::ParticleEmitter* e : scene.emitters) {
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
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(particleViewProj_, 1, GL_FALSE, glm::value_ptr(view.viewProj));
    // Pixels per world unit at distance 1; the shader divides by the distance (w).
    glUniform1f(particlePixels_, view.projection[1][1] * viewport.Size().y * 0.5f);
#ifndef __EMSCRIPTEN__
    glEnable(GL_PROGRAM_POINT_SIZE);  // always on in WebGL
#endif
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // sparks and spray glow where they pile up
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particleData_.size() / 8));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::DrawScene(const FrameScene& scene, const View& view, const PixelRect& viewport,
                              bool withGround) {
    const engine::Vec2 size = glm::max(viewport.Size(), engine::Vec2(1.0f));
    glViewport(static_cast<GLint>(viewport.min.x), static_cast<GLint>(viewport.min.y),
               static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    // The view fills its target, which is cleared whole: a software rasteriser clears a whole
    // surface several times faster than a part of it.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // Our triangles are clockwise seen from their front (left-handed space, kept as it is by
    // the cameras' matrices).
    glFrontFace(GL_CW);
    // Near to far, then the floor, then the sky: each pixel hidden by what is nearer fails
    // the depth test before it is shaded, which a software rasteriser feels most.
    DrawItems(opaque_, view, false);
    if (withGround) DrawGround(view);
    DrawSky(view, viewport);
    DrawItems(transparent_, view, true);
    DrawParticles(scene, view, viewport);
    glBindVertexArray(0);
    glUseProgram(0);
}

void SceneRenderer::EnsureTarget(const engine::Vec2& viewSize, bool stretch) {
    const auto w = static_cast<GLsizei>(viewSize.x);
    const auto h = static_cast<GLsizei>(viewSize.y);
    auto make = [&](unsigned& texture, unsigned& fbo) {
        if (texture == 0) glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (fbo == 0) glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    };
    if (targetSize_ != viewSize) {
        targetSize_ = viewSize;
        make(sceneColor_, sceneFbo_);
        if (sceneDepth_ == 0) glGenRenderbuffers(1, &sceneDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  sceneDepth_);
        filteredSize_ = engine::Vec2(0.0f);
    }
    // The second image only once the view is drawn smaller than the window.
    if (stretch && filteredSize_ != viewSize) {
        filteredSize_ = viewSize;
        make(filteredColor_, filteredFbo_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::Present(const PixelRect& viewport, const engine::Vec2& drawn) {
    // The view fills the target: it is filtered onto the window, or, when drawn smaller,
    // filtered at its own size into the second image and stretched from there. The filter
    // runs at the size the view was drawn at, which is what it costs.
    const engine::Vec2 size = glm::max(viewport.Size(), engine::Vec2(1.0f));
    const bool stretch = drawn != glm::floor(size);
    EnsureTarget(targetSize_, stretch);
    glBindFramebuffer(GL_FRAMEBUFFER, stretch ? filteredFbo_ : 0);
    if (stretch) {
        glViewport(0, 0, static_cast<GLsizei>(drawn.x), static_cast<GLsizei>(drawn.y));
    } else {
        glViewport(static_cast<GLint>(viewport.min.x), static_cast<GLint>(viewport.min.y),
                   static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    if (Lean() && !stretch) {
        // The lean shading's view is copied across as it is, with no edge filter.
        glUseProgram(stretchProgram_);
        glUniform1i(stretchScene_, 0);
    } else {
        glUseProgram(postProgram_);
        glUniform1i(postScene_, 0);
        const engine::Vec2 texel = 1.0f / targetSize_;
        glUniform2f(postTexel_, texel.x, texel.y);
        glUniform2i(postLast_, static_cast<GLint>(drawn.x) - 1, static_cast<GLint>(drawn.y) - 1);
    }
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (stretch) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(static_cast<GLint>(viewport.min.x), static_cast<GLint>(viewport.min.y),
                   static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
        glUseProgram(stretchProgram_);
        glBindTexture(GL_TEXTURE_2D, filteredColor_);
        glUniform1i(stretchScene_, 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_DEPTH_TEST);
}

void SceneRenderer::DrawMain(const FrameScene& scene, const engine::Camera* camera,
                             const PixelRect& viewport) {
    const engine::Vec2 size = glm::max(glm::floor(viewport.Size()), engine::Vec2(1.0f));
    ForgetGone();
    const View view = MakeView(camera, size);
    CollectItems(scene, view.eye);
    UpdateShadow(view);
    const ViewVolume seen(view.viewProj);
    KeepSeen(opaque_, seen);
    KeepSeen(transparent_, seen);
    surfacesDrawn_ = opaque_.size() + transparent_.size();
#ifdef __EMSCRIPTEN__
    const float scale = renderScale_ / BackingScale();  // the canvas is already at the scale
#else
    const float scale = renderScale_;
#endif
    const engine::Vec2 drawn = glm::max(glm::floor(size * scale), engine::Vec2(1.0f));
    EnsureTarget(drawn, drawn != size);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    DrawScene(scene, view, PixelRect{engine::Vec2(0.0f), drawn}, true);
    Present(viewport, drawn);
}

void SceneRenderer::DrawInset(const FrameScene& scene, const engine::Camera* camera,
                              const PixelRect& viewport) {
    // Drawn into an image of its own every third frame (a map need not move at the full frame
    // rate, and it costs a software rasteriser as much as a fifth of the frame), and copied
    // onto the window every frame.
    const engine::Vec2 size = glm::max(glm::floor(viewport.Size()), engine::Vec2(1.0f));
    const auto w = static_cast<GLsizei>(size.x);
    const auto h = static_cast<GLsizei>(size.y);
#ifdef __EMSCRIPTEN__
    // The browser's software rasteriser pays for the whole scene's triangles again in each
    // redraw whatever the map's size: every sixth frame there.
    constexpr unsigned kInsetEvery = 6;
#else
    constexpr unsigned kInsetEvery = 3;
#endif
    bool redraw = (insetFrames_++ % kInsetEvery) == 0;
    if (insetSize_ != size) {
        insetSize_ = size;
        redraw = true;
        if (insetFbo_ == 0) {
            glGenFramebuffers(1, &insetFbo_);
            glGenTextures(1, &insetColor_);
            glGenRenderbuffers(1, &insetDepth_);
        }
        // Texel for pixel, so the copy reads each texel as it is.
        glBindTexture(GL_TEXTURE_2D, insetColor_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, insetDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, insetFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, insetColor_,
                               0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  insetDepth_);
    }
    if (redraw) {
        const View view = MakeView(camera, size);
        CollectItems(scene, view.eye);
        const ViewVolume seen(view.viewProj);
        KeepSeen(opaque_, seen);
        KeepSeen(transparent_, seen);
        glBindFramebuffer(GL_FRAMEBUFFER, insetFbo_);
        DrawScene(scene, view, PixelRect{engine::Vec2(0.0f), size}, true);
    }
    // Copied by drawing it with the stretch's program rather than by a framebuffer blit: the
    // blit takes the driver's own programs, which a software rasteriser builds the first time
    // (25 ms of the first picture on two cores); ours come from its cache.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(static_cast<GLint>(viewport.min.x), static_cast<GLint>(viewport.min.y), w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(stretchProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, insetColor_);
    glUniform1i(stretchScene_, 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
}

void SceneRenderer::ReleaseImages() {
    const GLuint textures[] = {sceneColor_, filteredColor_, insetColor_};
    glDeleteTextures(3, textures);
    const GLuint fbos[] = {sceneFbo_, filteredFbo_, insetFbo_};
    glDeleteFramebuffers(3, fbos);
    const GLuint renderbuffers[] = {sceneDepth_, insetDepth_};
    glDeleteRenderbuffers(2, renderbuffers);
    sceneColor_ = filteredColor_ = sceneFbo_ = filteredFbo_ = insetFbo_ = 0;
    sceneDepth_ = insetColor_ = insetDepth_ = 0;
    targetSize_ = filteredSize_ = insetSize_ = engine::Vec2(0.0f);
    glFinish();  // the driver lets them go once nothing in flight reads them
}

void SceneRenderer::FrameTook(float seconds, float slowAbove) {
    if (quality_ != RenderQuality::Auto) return;
    autoScale_.FrameTook(seconds, slowAbove);
    renderScale_ = autoScale_.Scale();
}

void ViewScale::FrameTook(float seconds, float slowAbove) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds) || !(slowAbove > 0.0f)) return;
    // A frame of more than a quarter second is a hitch (programs built on first use, a scene
    // loading), not the picture's size.
    if (seconds > 0.25f) return;
    // The frames' running mean decides, so the map's view, drawn every third frame, and a
    // passing hitch do not count alone. Ten frames with the mean over budget lower the scale
    // by a step; forty with it well under raise it again; in between the scale has settled.
    // Far over budget (the first frames at full size on a slow machine) four frames do, and
    // the scale goes straight to about where the view's pixels fit: the view costs with its
    // area, the rest of the frame does not, so that guess is never too low, and the steps
    // find the rest. The steps are small, so the picture does not jump once settled. With the
    // lean step, frames still slow at the least scale go on to the lean shading, and frames
    // well under come back from it before the scale steps up.
    constexpr float kBudget = 1.0f / 60.0f;
    const float budget = kBudget * slowAbove;
    meanFrame_ = meanFrame_ > 0.0f ? meanFrame_ + (seconds - meanFrame_) * 0.15f : seconds;
    const bool farOver = meanFrame_ > budget * 1.5f;
    if (meanFrame_ > budget) {
        slowFrames_ = std::max(slowFrames_, 0.0f) + (farOver ? 2.5f : 1.0f);
    } else if (meanFrame_ < kBudget * 0.7f) {
        slowFrames_ = std::min(slowFrames_, 0.0f) - 1.0f;
    } else {
        slowFrames_ = 0.0f;
    }
    if (slowFrames_ >= 10.0f && scale_ <= kMin && leanStep_) {
        lean_ = true;
        slowFrames_ = 0.0f;
    } else if (slowFrames_ <= -40.0f && lean_) {
        lean_ = false;
        slowFrames_ = 0.0f;
    } else if (slowFrames_ >= 10.0f) {
        float next = scale_ - kStep;
        if (farOver) {
            const float fits = scale_ * std::sqrt(budget / meanFrame_);
            next = std::min(next, std::floor(fits / kStep) * kStep);
            meanFrame_ = 0.0f;  // the next frames are at the new size
        }
        scale_ = std::max(kMin, next);
        slowFrames_ = 0.0f;
    } else if (slowFrames_ <= -40.0f) {
        scale_ = std::min(1.0f, scale_ + kStep);
        slowFrames_ = 0.0f;
    }
}

}  // namespace frontend
