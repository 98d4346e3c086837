#pragma once

// The GL functions: through libepoxy on the desktop (OpenGL 3.3 core), the GL ES 3.0 headers in
// the browser (WebGL 2), where shaders are translated to GLSL ES 3.00 (GlProgram.cpp).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

// The few desktop calls the drawing makes, in their GL ES 3.0 forms.
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
inline void glClearDepth(double depth) { glClearDepthf(static_cast<GLfloat>(depth)); }
// UI lists come with vertex offsets only where the backend says it takes them, which it does
// not on GL ES: the offset is always 0 here.
inline void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                     GLint baseVertex) {
    if (baseVertex == 0) glDrawElements(mode, count, type, indices);
}
#else
#include <epoxy/gl.h>
#endif
