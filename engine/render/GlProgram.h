#pragma once
// A linked GLSL program and the uniform locations the renderer sets on it. Private to the GL backend:
// only GlRenderer.cpp and GlProgram.cpp include it, so GL types stay out of the public headers.
#include <string>
#include <string_view>

#include <epoxy/gl.h>

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure returns false with the driver's log in `error`.
    bool Build(std::string_view vertexSource, std::string_view fragmentSource, std::string_view defines,
               std::string& error);
    GLuint id() const { return id_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

} // namespace engine
