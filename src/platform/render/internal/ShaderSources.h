#pragma once

namespace pl::render {

// Lit surfaces: a directional light with shadows, up to four point lights, hemisphere ambient,
// a reflection of the sky or the studio, fog, and filmic tone mapping to sRGB.
extern const char* const kLitVertex;
// The fragment program has no version line: the renderer puts one first with its feature
// switches, each 0 or 1 (SHADOWS, FOG, STUDIO, SUN, CLOUDS, COAT). A switch that is 0 leaves out
// code its uniform would skip anyway, so a frame pays only for what it shows.
extern const char* const kLitFragment;
// Depth only, from the light.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Depth only, from the camera: the lit vertex program's positions to the bit, so the lit pass
// that follows shades only the nearest surface of each pixel.
extern const char* const kDepthVertex;
// The sky behind everything: a full-screen triangle at the far plane.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace pl::render
