/*
 * Compiles and links a vertex and fragment pair into one OpenGL program, then sets its uniforms by
 * name. All of it needs a current GL context, the destructor included. Build must succeed before
 * the first Set, and Use must come before Set, because glUniform calls write to whichever program
 * is current.
 */
#include "platform/render/internal/Shader.h"

#include <glm/gtc/type_ptr.hpp>

namespace pl::render {
namespace {

GLuint Compile(GLenum type, const char* source, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

Shader::~Shader() {
  if (program_) glDeleteProgram(program_);
}

bool Shader::Build(const char* vertex, const char* fragment, std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  // Fixed slots let one vertex layout serve different programs. A layout(location) written in the
  // GLSL takes precedence over these. Bindings only take effect at link time, so they must precede
  // glLinkProgram.
  glBindAttribLocation(program_, 0, "aPosition");
  glBindAttribLocation(program_, 1, "aNormal");
  glBindAttribLocation(program_, 2, "aUv");
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  return true;
}

// An unknown or optimised-out name yields -1, which is cached too; GL silently ignores uniform
// writes to -1.
GLint Shader::Loc(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  GLint loc = glGetUniformLocation(program_, name);
  locations_.emplace(name, loc);
  return loc;
}

void Shader::Set(const char* name, const glm::mat4& m) { glUniformMatrix4fv(Loc(name), 1, GL_FALSE, glm::value_ptr(m)); }
void Shader::Set(const char* name, const glm::mat3& m) { glUniformMatrix3fv(Loc(name), 1, GL_FALSE, glm::value_ptr(m)); }

}  // namespace pl::render
