/*
 * Allocates a renderbuffer and attaches it to the bound framebuffer, leaving it bound as the
 * current renderbuffer and leaving the completeness check to the caller.
 */
#include "platform/render/internal/RenderBuffer.h"

namespace pl::render {

GLuint AttachRenderBuffer(GLenum attachment, GLenum format, int samples, int w, int h) {
  GLuint buffer = 0;
  glGenRenderbuffers(1, &buffer);
  glBindRenderbuffer(GL_RENDERBUFFER, buffer);
  if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
  else glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
  return buffer;
}

}  // namespace pl::render
