#include "platform/render/internal/ShaderSources.h"

namespace pl::render {

const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aSlot;
// Each instance's place (a draw of several items that look the same: a car's wheels).
uniform mat4 uModel[8];
uniform mat3 uNormalMatrix[8];
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
// Each material slot of the draw: its colour (red, green and blue in linear light); metallic,
// smoothness, clear coat and flags
// (1 emissive, 2 textured); its highlight's exponent and that exponent's normalisation. Read
// here, once a vertex, not once a pixel.
uniform vec4 uSlotColor[8];
uniform vec4 uSlotSurface[8];
uniform vec2 uSlotHighlight[8];
invariant gl_Position;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
out vec4 vColor;
flat out vec4 vSlotColor;
flat out vec4 vSlotSurface;
flat out vec2 vSlotHighlight;
void main() {
  vec4 world = uModel[gl_InstanceID] * vec4(aPosition, 1.0);
  int slot = clamp(int(aSlot + 0.5), 0, 7);
  vSlotColor = uSlotColor[slot];
  vSlotSurface = uSlotSurface[slot];
  vSlotHighlight = uSlotHighlight[slot];
  vWorld = world.xyz;
  vNormal = uNormalMatrix[gl_InstanceID] * aNormal;
  vUv = aUv;
  vColor = aColor;
  vLight = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// The environment is shared by the sky and the reflections so that paint mirrors what is around.
#define PL_ENVIRONMENT                                                                           \
  "uniform vec3 uEnvTop;\n"                                                                      \
  "uniform vec3 uEnvHorizon;\n"                                                                  \
  "uniform vec3 uEnvBottom;\n"                                                                   \
  "uniform float uStudio;\n"                                                                     \
  "uniform vec3 uSunDir;\n"                                                                      \
  "uniform vec3 uSunColor;\n"                                                                    \
  "uniform float uClouds;\n"                                                                     \
  "float hash2(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }\n"       \
  "float noise2(vec2 p) {\n"                                                                     \
  "  vec2 i = floor(p), f = fract(p);\n"                                                         \
  "  f = f * f * (3.0 - 2.0 * f);\n"                                                             \
  "  return mix(mix(hash2(i), hash2(i + vec2(1, 0)), f.x),\n"                                    \
  "             mix(hash2(i + vec2(0, 1)), hash2(i + vec2(1, 1)), f.x), f.y);\n"                 \
  "}\n"                                                                                          \
  "vec3 environment(vec3 d, float sharp) {\n"                                                    \
  "  float up = d.y;\n"                                                                          \
  "  bool above = up > 0.0;\n"                                                                   \
  "  float t = pow(clamp(above ? up : -up * 3.0, 0.0, 1.0), above ? 0.6 : 0.7);\n"               \
  "  vec3 c = mix(uEnvHorizon, above ? uEnvTop : uEnvBottom, t);\n"                              \
  "#if STUDIO\n"                                                                                \
  "  if (uStudio > 0.0 && up > 0.05) {\n"                                                        \
  "    vec2 p = d.xz / up;\n"                                                                    \
  "    float bars = 0.0;\n"                                                                      \
  "    for (int i = -1; i <= 1; ++i) {\n"                                                        \
  "      float x = abs(p.x - float(i) * 0.55);\n"                                                \
  "      bars += (1.0 - smoothstep(0.05, 0.05 + 0.15 * (1.0 - sharp) + 0.02, x)) *\n"            \
  "              (1.0 - smoothstep(1.6, 2.4, abs(p.y)));\n"                                     \
  "    }\n"                                                                                      \
  "    c += bars * uStudio * vec3(2.4, 2.45, 2.5);\n"                                            \
  "  }\n"                                                                                        \
  "  if (uStudio > 0.0) {\n"                                                                     \
  "    float x = (up - 0.1) / (0.035 + 0.08 * (1.0 - sharp));\n"                                  \
  "    float band = exp(-x * x);\n"                                                               \
  "    c += vec3(0.75, 0.77, 0.8) * band * uStudio;\n"                                           \
  "  }\n"                                                                                        \
  "#endif\n"                                                                                     \
  "#if CLOUDS\n"                                                                                 \
  "  if (uClouds > 0.0 && up > 0.0) {\n"                                                         \
  "    vec2 p = d.xz / (up + 0.15) * 1.4;\n"                                                     \
  "    float n = noise2(p) * 0.55 + noise2(p * 2.3 + 7.0) * 0.3 + noise2(p * 5.1 + 3.0) * 0.15;\n" \
  "    float cover = smoothstep(1.05 - uClouds, 1.25 - uClouds, n) * smoothstep(0.0, 0.12, up);\n" \
  "    vec3 cloud = mix(vec3(0.62, 0.66, 0.72), vec3(1.05, 1.04, 1.02), smoothstep(0.4, 0.9, n));\n" \
  "    c = mix(c, cloud, cover * 0.92);\n"                                                        \
  "  }\n"                                                                                        \
  "#endif\n"                                                                                     \
  "#if SUN\n"                                                                                    \
  "  float s = max(dot(d, uSunDir), 0.0);\n"                                                     \
  "  float s4 = s * s * s * s;\n"                                                               \
  "  c += uSunColor * (pow(s, 900.0) * 6.0 + s4 * s4 * s4 * 0.12) * (1.0 - uStudio);\n"          \
  "#endif\n"                                                                                     \
  "  return c;\n"                                                                                \
  "}\n"

#define PL_TONEMAP                                                                               \
  "vec3 tonemap(vec3 x) {\n"                                                                     \
  "  x *= 1.1;\n"                                                                                \
  "  vec3 t = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);\n"      \
  "  // t to the power 1 / 2.2 from three square roots, within half a display level of it.\n"   \
  "  vec3 s1 = sqrt(t), s2 = sqrt(s1), s3 = sqrt(s2);\n"                                       \
  "  return clamp(0.89508366 * s1 + 0.18050489 * s2 - 0.04013007 * s3 - 0.0359103 * t, 0.0, 1.0);\n" \
  "}\n"

const char* const kLitFragment =
    "in vec3 vWorld;\n"
    "in vec3 vNormal;\n"
    "in vec2 vUv;\n"
    "in vec4 vLight;\n"
    "in vec4 vColor;\n"
    "flat in vec4 vSlotColor;\n"
    "flat in vec4 vSlotSurface;\n"
    "flat in vec2 vSlotHighlight;\n"
    "out vec4 fragColor;\n"
    "uniform sampler2D uTexture;\n"
    "uniform vec3 uCameraPos;\n"
    "uniform vec3 uToLight;\n"
    "uniform vec3 uLightColor;\n"
    "uniform vec3 uHemiLow;\n"
    "uniform vec3 uHemiHigh;\n"
    "uniform int uPointCount;\n"
    "uniform vec3 uPointPos[4];\n"
    "uniform vec3 uPointColor[4];\n"
    "uniform int uShadows;\n"
    "uniform sampler2DShadow uShadowMap;\n"
    "uniform vec2 uShadowTexel;\n"
    "uniform int uFog;\n"
    "uniform vec3 uFogColor;\n"
    "uniform vec2 uFogRange;\n"
    PL_ENVIRONMENT
    PL_TONEMAP
    R"(
float shadowAt(vec3 n, vec3 l) {
#if !SHADOWS
  return 1.0;
#else
  if (uShadows == 0) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0008 + 0.002 * (1.0 - clamp(dot(n, l), 0.0, 1.0));
  // A 4 x 4 texel filter, flat over the middle two texels and falling off over the outer ones
  // (weights (1 - f, 1, 1, f) / 3 on each axis), in four compared bilinear taps: each tap takes a
  // pair of texels with the weights' ratio between them.
  vec2 u = p.xy / uShadowTexel - 0.5;
  vec2 i = floor(u);
  vec2 f = u - i;
  vec2 wa = (2.0 - f) / 3.0, wb = (1.0 + f) / 3.0;
  vec2 a = (i - 0.5 + 1.0 / (2.0 - f)) * uShadowTexel;
  vec2 b = (i + 1.5 + f / (1.0 + f)) * uShadowTexel;
  float z = p.z - bias;
  return wa.x * wa.y * texture(uShadowMap, vec3(a.x, a.y, z)) + wb.x * wa.y * texture(uShadowMap, vec3(b.x, a.y, z)) +
         wa.x * wb.y * texture(uShadowMap, vec3(a.x, b.y, z)) + wb.x * wb.y * texture(uShadowMap, vec3(b.x, b.y, z));
#endif
}

vec3 srgbToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
// Whole powers by multiplying: cheaper than pow(), which goes through a logarithm.
float pow5(float x) { float x2 = x * x; return x2 * x2 * x; }
float pow24(float x) { float x3 = x * x * x; float x6 = x3 * x3; float x12 = x6 * x6; return x12 * x12; }

void main() {
  vec4 surface = vSlotSurface;
  int flags = int(surface.w + 0.5);
  // The slot's colour comes in linear light; vertex colours and textures are display colours,
  // turned linear here (a power of a product is the product of the powers), and only by a draw
  // that has any.
  vec4 tint = vColor;
#if TINTED
  if ((flags & 2) != 0) tint *= texture(uTexture, vUv);
  vec3 albedo = vSlotColor.rgb * srgbToLinear(tint.rgb);
#else
  vec3 albedo = vSlotColor.rgb;
#endif
  vec4 base = vec4(albedo, vSlotColor.a * tint.a);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPos - vWorld);
  vec3 l = uToLight;
  float smooth_ = surface.y;
  float metal = surface.x;
  vec3 f0 = mix(vec3(0.04), albedo, metal);
  vec3 diffuseColor = albedo * (1.0 - metal);
  vec2 highlight = vSlotHighlight;
  float shininess = highlight.x;
  float ndv = clamp(dot(n, v), 0.0, 1.0);

  vec3 hemi = mix(uHemiLow, uHemiHigh, n.y * 0.5 + 0.5);
  vec3 color = diffuseColor * hemi;

  float ndl = max(dot(n, l), 0.0);
  float shade = shadowAt(n, l);
  vec3 h = normalize(l + v);
  vec3 fresnel = f0 + (1.0 - f0) * pow5(1.0 - max(dot(h, v), 0.0));
  float norm = highlight.y;
  vec3 lightColor = uLightColor;
  // A broad second lobe gives lacquered surfaces their sheen around the sharp highlight.
  float sheen = 0.12 * smooth_ * smooth_ * pow24(max(dot(n, h), 0.0));
  color += (diffuseColor + fresnel * norm * pow(max(dot(n, h), 0.0), shininess) + vec3(sheen)) * lightColor * ndl * shade;

#if POINTS < 0
  for (int i = 0; i < uPointCount; ++i) {
#else
  for (int i = 0; i < POINTS; ++i) {
#endif
    vec3 d = uPointPos[i] - vWorld;
    float dist2 = dot(d, d);
    vec3 pl = d * inversesqrt(max(dist2, 1e-4));
    float att = 1.0 / (1.0 + 0.12 * dist2);
    float pndl = max(dot(n, pl), 0.0);
    vec3 ph = normalize(pl + v);
    // Point lights cast no shadows of their own; the key light's shadow stands in for them.
    vec3 pc = uPointColor[i] * att * mix(0.25, 1.0, shade);
    color += (diffuseColor + f0 * norm * pow(max(dot(n, ph), 0.0), shininess)) * pc * pndl;
  }

  vec3 r = reflect(-v, n);
  vec3 envF = f0 + (max(vec3(smooth_), f0) - f0) * pow5(1.0 - ndv);
  float occlusion = mix(0.35, 1.0, shade) * mix(0.6, 1.0, clamp(r.y * 2.0 + 1.0, 0.0, 1.0));
  color += environment(r, smooth_) * envF * smooth_ * smooth_ * occlusion;

  float alpha = base.a;
#if COAT
  if (surface.z > 0.0) {
    // The lacquer: a mirror-sharp sky and a tight sun glint over the base, strongest at grazing angles.
    float coatF = 0.04 + 0.96 * pow5(1.0 - ndv);
    float glint = pow(max(dot(n, h), 0.0), 900.0) * 40.0 * ndl * shade;
    color += (environment(r, 1.0) * coatF * occlusion + lightColor * glint * 0.04) * surface.z;
  }
#endif
  if (alpha < 0.995) {
    // Glass shows more of what it reflects, and less of what is behind it, at grazing angles.
    float grazing = 1.0 - ndv;
    alpha = clamp(alpha + (1.0 - alpha) * grazing * grazing * grazing * 0.8, 0.0, 1.0);
  }

#if FOG
  if (uFog != 0) {
    float dist = length(uCameraPos - vWorld);
    float fog = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    color = mix(color, uFogColor, fog * fog);
  }
#endif
  // Glowing surfaces (lamps) show their own colour, unlit and unfogged; one tone curve for both.
  if ((flags & 1) != 0) {
    color = albedo * 2.2;
    alpha = base.a;
  }
  fragColor = vec4(tonemap(color), alpha);
}
)";

const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel[8];
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel[gl_InstanceID] * vec4(aPosition, 1.0); }
)";

// The empty main is enough: the rasteriser writes depth by itself, and no colour output is
// declared. Texture alpha is not looked at, so a cut-out picture casts the shadow of its whole
// geometry.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel[8];
uniform mat4 uViewProj;
invariant gl_Position;
void main() {
  vec4 world = uModel[gl_InstanceID] * vec4(aPosition, 1.0);
  gl_Position = uViewProj * world;
}
)";

// Needs no vertex buffer, just a draw of three vertices: gl_VertexID 0, 1 and 2 give (-1,-1),
// (3,-1) and (-1,3). The long edge passes through (1,1), so the triangle covers the whole screen
// without a diagonal seam. With z equal to w the depth comes out as 1.0, the usual clear value, so
// a depth test has to accept equality for the sky to show.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = "#version 330 core\n"
    "#define STUDIO 1\n#define CLOUDS 1\n#define SUN 1\n"
    "in vec2 vNdc;\n"
    "out vec4 fragColor;\n"
    "uniform mat4 uInvViewProj;\n"
    PL_ENVIRONMENT
    PL_TONEMAP
    R"(
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  fragColor = vec4(tonemap(environment(d, 1.0)), 1.0);
}
)";

}  // namespace pl::render
