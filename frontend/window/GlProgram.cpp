/*
 * Turns GLSL source text into GL shader and program objects. LinkProgram compiles a vertex and
 * then a fragment stage through CompileShader, links them and hands back a program that the caller
 * must delete. A failing step gives 0, leaves the driver's log in `*error` and deletes the GL
 * objects made so far. A GL context must be current, and `error` must point to a string, as it is
 * written without a check.
 */
#include "frontend/window/GlProgram.h"

#include "frontend/window/Gl.h"

#ifdef __EMSCRIPTEN__
#include <cstring>
#include <vector>
#endif

namespace frontend {

#ifdef __EMSCRIPTEN__
namespace {

// The shaders are written in GLSL 3.30; WebGL 2 takes GLSL ES 3.00, which differs in its first
// line and wants the precision of floats and shadow samplers said.
constexpr const char* kDesktopVersion = "#version 330 core";
constexpr const char* kEsHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

}  // namespace
#endif

unsigned CompileShader(unsigned type, std::initializer_list<const char*> parts, std::string* error) {
    const GLuint shader = glCreateShader(type);
#ifdef __EMSCRIPTEN__
    std::vector<const char*> sources(parts.begin(), parts.end());
    const std::size_t versionLength = std::strlen(kDesktopVersion);
    // Only a first part that starts with the desktop version line is changed. The pointer steps
    // over that line, so the caller's text stays as it is, and the ES header goes in as a part of
    // its own, since a version line must come first.
    if (!sources.empty() && std::strncmp(sources[0], kDesktopVersion, versionLength) == 0) {
        sources[0] += versionLength;
        sources.insert(sources.begin(), kEsHeader);
    }
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
#else
    // Null lengths make GL read each part up to its terminating zero. The parts are joined with
    // nothing between them, so a part that ends a line must bring its own newline.
    glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.begin(), nullptr);
#endif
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

unsigned LinkProgram(std::initializer_list<const char*> vertex,
                     std::initializer_list<const char*> fragment, std::string* error) {
    const unsigned vs = CompileShader(GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return 0;
    const unsigned fs = CompileShader(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; it goes when the program does.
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

}  // namespace frontend
