#pragma once

#include <GL/glew.h>

#include <string>
#include <unordered_map>

#include "platform/engine/Math.h"

namespace pl::render {

// A linked vertex + fragment program with its uniform locations looked up once.
class Shader {
 public:
  Shader() = default;
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // False with the compiler's message in *error.
  bool Build(const char* vertex, const char* fragment, std::string* error);
  bool built() const { return program_ != 0; }
  void Use() const { glUseProgram(program_); }
  GLint Loc(const char* name);

  void Set(const char* name, int v) { glUniform1i(Loc(name), v); }
  void Set(const char* name, float v) { glUniform1f(Loc(name), v); }
  void Set(const char* name, Vec2 v) { glUniform2f(Loc(name), v.x, v.y); }
  void Set(const char* name, Vec3 v) { glUniform3f(Loc(name), v.x, v.y, v.z); }
  void Set(const char* name, Vec4 v) { glUniform4f(Loc(name), v.x, v.y, v.z, v.w); }
  // The first `count` elements of an array uniform.
  void Set(const char* name, const Vec2* v, int count) { glUniform2fv(Loc(name), count, &v[0].x); }
  void Set(const char* name, const Vec4* v, int count) { glUniform4fv(Loc(name), count, &v[0].x); }
  void Set(const char* name, const glm::mat4& m);
  void Set(const char* name, const glm::mat3& m);
  // The first `count` elements of a matrix array uniform.
  void Set(const char* name, const glm::mat4* m, int count) { glUniformMatrix4fv(Loc(name), count, GL_FALSE, &m[0][0][0]); }
  void Set(const char* name, const glm::mat3* m, int count) { glUniformMatrix3fv(Loc(name), count, GL_FALSE, &m[0][0][0]); }

 private:
  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace pl::render
