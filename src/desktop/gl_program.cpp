// Shader program building shared by the mesh renderer and the widget painter.
#include "desktop/gl_program.hpp"

#include <string>

#include "desktop/renderer.hpp"

namespace railsite::desktop {

namespace {

GLuint compile(const char* what, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw GraphicsError(std::string(what) + " does not compile: " + log);
    }
    return s;
}

}  // namespace

GLuint buildProgram(const char* what, const char* vertex, const char* fragment) {
    const GLuint vs = compile(what, GL_VERTEX_SHADER, vertex);
    GLuint fs = 0;
    try {
        fs = compile(what, GL_FRAGMENT_SHADER, fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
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
        glDeleteProgram(program);
        throw GraphicsError(std::string(what) + " does not link: " + log);
    }
    return program;
}

}  // namespace railsite::desktop
