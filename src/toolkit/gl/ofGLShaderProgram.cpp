/*
 * Builds the GL program of a shader pair, compiling the vertex stage and then the fragment stage,
 * then linking them. The linked program is stored in the pair's `program` slot, so later calls
 * return it without touching GL. Any failure goes through `fail`, which logs the driver's message
 * and sets `failed` on the pair, so from then on only 0 comes back.
 */
#include "ofGLShaderProgram.h"

#include <algorithm>
#include <string>

#include "ofLog.h"
#include "ofShaderSource.h"

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so `data()` is writable even when GL reports no log; `c_str()` then cuts
    // the string at the first NUL. For example, a reported length of 12 (which counts the
    // terminator) gives an 11-character string.
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.c_str();
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.c_str();
}

// 0 with the reason in `error` when the stage does not compile.
GLuint compile(GLenum stage, const std::string& text, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    error = shaderLog(shader);
    glDeleteShader(shader);
    return 0;
}

void fail(const ofShaderSource& source, const std::string& what, const std::string& error) {
    ofLogError("ofGLRenderer") << "the shader pair " << source.name << " " << what << ": " << error
                               << "; layers drawn through it will not be shown";
    // Checked first in ofGLProgramFor, so a broken pair is logged once rather than on every use.
    source.failed = true;
}

}  // namespace

GLuint ofGLProgramFor(const ofShaderSource& source) {
    if (source.failed) return 0;
    if (source.program != 0) return source.program;
    std::string error;
    GLuint vertex = compile(GL_VERTEX_SHADER, source.vertex, error);
    if (!vertex) {
        fail(source, "vertex shader does not compile", error);
        return 0;
    }
    GLuint fragment = compile(GL_FRAGMENT_SHADER, source.fragment, error);
    if (!fragment) {
        // The vertex stage compiled, so it is released here, before giving up on the pair.
        glDeleteShader(vertex);
        fail(source, "fragment shader does not compile", error);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Once attached, the shaders are only flagged for deletion; GL frees them along with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        fail(source, "does not link", programLog(program));
        glDeleteProgram(program);
        return 0;
    }
    source.program = program;
    return program;
}
