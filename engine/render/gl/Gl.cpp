/*
 * Builds shader programs and reports GL errors through the log. BuildProgram() compiles both
 * stages and links them, handing back a program the caller owns, or 0 after releasing what it had
 * created.
 */
#include "engine/render/gl/Gl.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::gl {
namespace {

GLuint Compile(GLenum type, std::string_view source, std::string_view what) {
    GLuint shader = glCreateShader(type);
    const char* text = source.data();
    // The length is passed explicitly because a string_view need not end in a null byte.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint size = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
        // At least one zeroed byte is kept, so log.data() is a valid empty string even when the
        // driver reports no log.
        std::vector<char> log(static_cast<size_t>(size > 0 ? size : 1));
        glGetShaderInfoLog(shader, size, nullptr, log.data());
        Log::Error(std::string("Renderer: ") + std::string(what) +
                   (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint BuildProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string_view what) {
    // Both stages are compiled before either result is checked, so one run can log errors from
    // both.
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, what);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, what);
    if (!vs || !fs) {
        // glDeleteShader ignores 0, so the stage that failed needs no separate check.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them once the program itself is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint size = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
        std::vector<char> log(static_cast<size_t>(size > 0 ? size : 1));
        glGetProgramInfoLog(program, size, nullptr, log.data());
        Log::Error(std::string("Renderer: ") + std::string(what) + " program: " + log.data());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool CheckErrors(std::string_view where) {
    bool clean = true;
    // glGetError hands out one recorded error at a time, so looping empties the queue and keeps
    // old errors from being blamed on a later check. The place logged is where they were found,
    // not necessarily where they arose.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        Log::Error("Renderer: GL error 0x" +
                   [e] {
                       char buf[16];
                       std::snprintf(buf, sizeof buf, "%04x", e);
                       return std::string(buf);
                   }() +
                   " at " + std::string(where));
        clean = false;
    }
    return clean;
}

}  // namespace engine::gl
