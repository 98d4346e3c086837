#pragma once

#include <initializer_list>
#include <string>

namespace frontend {

/// Compiles one shader stage from its source parts, in order; 0 and `*error` set on failure.
unsigned CompileShader(unsigned type, std::initializer_list<const char*> parts, std::string* error);

/// Links a program from a vertex and a fragment stage (each given as source parts) and lets go
/// of the stages; 0 and `*error` set on failure.
unsigned LinkProgram(std::initializer_list<const char*> vertex,
                     std::initializer_list<const char*> fragment, std::string* error);

}  // namespace frontend
