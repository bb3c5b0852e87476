#pragma once

#include <GL/glew.h>

namespace pl::render {

// A new renderbuffer of `format`, w x h, with `samples` samples when that is more than one,
// attached at `attachment` of the framebuffer bound now. The caller deletes it.
GLuint AttachRenderBuffer(GLenum attachment, GLenum format, int samples, int w, int h);

}  // namespace pl::render
