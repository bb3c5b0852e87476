#include "platform/render/internal/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/graphics/ModelPicture.h"
#include "platform/engine/graphics/SkyAndFog.h"
#include "platform/render/internal/RenderBuffer.h"
#include "platform/render/internal/ShaderSources.h"

namespace pl::render {
namespace {

// Four-byte pixels as runs: a count of clear (all-zero) pixels, a count of pixels that follow as
// they are, those pixels; repeated to the end.
void PutCount(std::vector<uint8_t>& out, uint32_t n) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(n >> (8 * k)));
}
uint32_t GetCount(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

std::vector<uint8_t> PackClearRuns(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> out;
  const size_t n = rgba.size() / 4;
  auto clear = [&](size_t i) { return (rgba[i * 4] | rgba[i * 4 + 1] | rgba[i * 4 + 2] | rgba[i * 4 + 3]) == 0; };
  size_t i = 0;
  while (i < n) {
    size_t start = i;
    while (i < n && clear(i)) ++i;
    size_t literal = i;
    while (i < n && !clear(i)) ++i;
    PutCount(out, static_cast<uint32_t>(literal - start));
    PutCount(out, static_cast<uint32_t>(i - literal));
    out.insert(out.end(), rgba.begin() + literal * 4, rgba.begin() + i * 4);
  }
  out.shrink_to_fit();
  return out;
}

std::vector<uint8_t> UnpackClearRuns(const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> rgba;
  size_t at = 0;
  while (at + 8 <= packed.size()) {
    uint32_t clear = GetCount(&packed[at]), literal = GetCount(&packed[at + 4]);
    at += 8;
    rgba.insert(rgba.end(), static_cast<size_t>(clear) * 4, 0);
    rgba.insert(rgba.end(), packed.begin() + at, packed.begin() + at + static_cast<size_t>(literal) * 4);
    at += static_cast<size_t>(literal) * 4;
  }
  return rgba;
}

Vec3 Linear(Vec3 c) { return glm::pow(glm::max(c, Vec3(0.0f)), Vec3(2.2f)); }
Vec3 Linear(Color c) { return Linear(Vec3(c.r, c.g, c.b)); }
Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

// What a lit program is built with; a frame's program leaves out what none of its pixels use.
// kTinted: vertex colours or a texture to read.
enum LitFeature { kShadows = 1, kFog = 2, kStudio = 4, kSun = 8, kClouds = 16, kCoat = 32, kTinted = 64, kAllLit = 127 };

// And for how many point lights: a fixed count unrolls their loop; kAnyPoints reads the count
// from a uniform.
constexpr int kMaxPoints = 4, kAnyPoints = kMaxPoints + 1;

std::string LitSource(int features, int points) {
  std::string src = "#version 330 core\n";
  const std::pair<const char*, int> names[] = {{"SHADOWS", kShadows}, {"FOG", kFog},       {"STUDIO", kStudio},
                                               {"SUN", kSun},         {"CLOUDS", kClouds}, {"COAT", kCoat},
                                               {"TINTED", kTinted}};
  for (const auto& [name, bit] : names) src += std::string("#define ") + name + ((features & bit) ? " 1\n" : " 0\n");
  src += "#define POINTS " + std::to_string(points == kAnyPoints ? -1 : points) + "\n";
  return src + kLitFragment;
}

// The most solid items in view that are laid down in depth first.
constexpr size_t kDepthFirstItems = 96;

// Decides which of the two DrawItems passes a material belongs to. One without "_Color" counts as
// opaque, and so does an alpha of 0.995 or more.
bool IsSeeThrough(const Material& m) { return m.HasProperty("_Color") && m.color().a < 0.995f; }

// The engine's cameras look along +z; GL's look along -z.
glm::mat4 ViewMatrix(Vec3 position, Quat rotation) {
  // The inverse of the camera's placement takes world points into camera space, and the z flip is
  // applied after it: a point 5 units ahead at z = +5 ends up at z = -5, where GL's projections
  // expect it.
  glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(glm::mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
}

// Six clip planes taken from a combined view-projection matrix, with normals pointing inwards.
// Each is a sum or difference of matrix rows, which the transpose makes reachable as columns.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // Dividing by the normal's length makes a plane's dot product a true distance, which Sees
    // needs to compare it with a radius.
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  // Rejects a sphere only when it lies wholly behind one plane. A sphere near a corner of the
  // frustum may pass although it is outside, which costs a draw but loses nothing visible.
  bool Sees(Vec3 c, float r) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

}  // namespace

View CameraView(const Camera& camera, int width, int height) {
  View v;
  Transform* t = camera.transform();
  v.position = t->position();
  Quat rot = t->rotation();
  v.forward = Forward(rot);
  v.view = ViewMatrix(v.position, rot);
  // A zero height, as a minimised window can give, falls back to a square aspect instead of
  // dividing by zero.
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  float nearPlane = std::max(0.01f, camera.nearClipPlane);
  // Keeps the far plane at least 0.1 beyond the near one, since equal planes would make the
  // projection divide by zero.
  float farPlane = std::max(nearPlane + 0.1f, camera.farClipPlane);
  v.farPlane = farPlane;
  if (camera.orthographic) {
    // The orthographic size is half the picture's height in world units: size 5 at 1600 x 800
    // covers -10 to 10 across and -5 to 5 up.
    float size = std::max(0.01f, std::abs(camera.orthographicSize));
    v.projection = glm::ortho(-size * aspect, size * aspect, -size, size, nearPlane, farPlane);
  } else {
    float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    v.projection = glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
  }
  return v;
}

SceneRenderer::SceneRenderer() = default;

// Needs the GL context to be current still. The zero tests skip objects that were never created.
SceneRenderer::~SceneRenderer() {
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
}

bool SceneRenderer::Init(std::string* error) {
  {
    // Proves the display's GL takes the lit program with every feature; kept only once a
    // variant fails to build (no scene so far draws it), as it weighs more than any variant.
    Shader full;
    if (!full.Build(kLitVertex, LitSource(kAllLit, kAnyPoints).c_str(), error)) return false;
  }
  if (!shadow_.Build(kShadowVertex, kShadowFragment, error)) return false;
  if (!depth_.Build(kDepthVertex, kShadowFragment, error)) return false;
  glGenVertexArrays(1, &skyVao_);
  return true;
}

// Makes the depth texture and its framebuffer, or keeps them when the size is unchanged.
// Rebuilding leaves the default framebuffer bound, so callers bind their own target afterwards.
bool SceneRenderer::EnsureShadowMap(int size) {
  if (shadowSize_ == size && shadowFbo_) return true;
  // A new texture holds no depths yet, so the remembered key is dropped to make ShadowPass draw
  // again.
  shadow_key_ = 0;
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, sampling returns the result of a depth test instead of the stored depth,
  // so the linear filter above can blend neighbouring results into softer edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // There is no colour attachment, so colour drawing and reading are switched off for this
  // framebuffer.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // A size of zero after a failure makes the next call try again, and that call first deletes the
  // objects left from this one.
  shadowSize_ = ok ? size : 0;
  return ok;
}

Shader& SceneRenderer::Lit(int features, int points) {
  points = std::clamp(points, 0, kMaxPoints);
  std::unique_ptr<Shader>& s = lit_[(features & kAllLit) + kLitFeatureSets * points];
  if (!s) {
    s = std::make_unique<Shader>();
    std::string error;
    if (!s->Build(kLitVertex, LitSource(features, points).c_str(), &error)) {
      Log::Warning("Renderer: a lit program variant did not build (" + error + "); drawing with the full one");
      s.reset();
      std::unique_ptr<Shader>& full = lit_[kAllLit + kLitFeatureSets * kAnyPoints];
      if (!full) {
        full = std::make_unique<Shader>();
        if (!full->Build(kLitVertex, LitSource(kAllLit, kAnyPoints).c_str(), &error))
          Log::Warning("Renderer: the full lit program did not build either (" + error + ")");
      }
      return *full;
    }
  }
  return *s;
}

// Flattens the usable renderers into items that carry everything a draw needs. Materials are held
// by shared pointer, but the mesh is a plain pointer into the cache and must stay valid while the
// items are used.
void SceneRenderer::Collect(const std::vector<MeshRenderer*>& renderers, std::vector<Item>& out) {
  out.clear();
  for (MeshRenderer* r : renderers) {
    if (!r->enabled || !r->mesh || r->sharedMaterials.empty()) continue;
    const GpuMesh* gm = cache_.MeshFor(*r->mesh);
    if (!gm) continue;
    Item it;
    it.mesh = gm;
    it.model = r->transform()->localToWorldMatrix();
    it.materials = r->sharedMaterials;
    // Bounding sphere for culling: the local box's centre moved into the world, and half its
    // diagonal times the largest axis scale. Half extents (1, 2, 2) have length 3, so a scale of 2
    // gives radius 6; taking the largest scale keeps an unevenly scaled mesh inside.
    Vec3 lc = (gm->boundsMin + gm->boundsMax) * 0.5f;
    it.centre = Vec3(it.model * Vec4(lc, 1.0f));
    Vec3 half = (gm->boundsMax - gm->boundsMin) * 0.5f;
    float scale = std::max({glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])), glm::length(Vec3(it.model[2]))});
    it.radius = glm::length(half) * scale;
    it.castShadows = r->castShadows;
    out.push_back(std::move(it));
  }
}

void SceneRenderer::GatherLights(Engine& engine, Lights& out) {
  // Starting from the defaults means a scene without a directional light is still lit by the
  // default one, with shadows off.
  out = Lights{};
  Light* best = nullptr;
  std::vector<Light*> points;
  for (Light* l : engine.FindObjectsOfType<Light>()) {
    if (l->type == Light::Type::Directional) {
      // The strongest directional light wins, and the strict comparison keeps the earlier one on a
      // tie.
      if (!best || l->intensity > best->intensity) best = l;
    } else {
      points.push_back(l);
    }
  }
  if (best) {
    Vec3 d = best->transform()->forward();
    // A direction too short to normalise falls back to straight down.
    out.direction = glm::length(d) > 1e-5f ? glm::normalize(d) : Vec3(0, -1, 0);
    out.color = Rgb(best->color);
    out.intensity = std::max(0.0f, best->intensity);
    out.ambient = Rgb(best->ambient);
    out.shadows = best->shadows;
  }
  for (Light* l : points) {
    // Only the first four point lights in the engine's order are used, whatever their distance or
    // strength.
    if (out.points.size() >= 4) break;
    out.points.emplace_back(l->transform()->position(), Rgb(l->color) * std::max(0.0f, l->intensity));
  }
}

void SceneRenderer::BeginFrame(Engine& engine) {
  stats_ = RenderStats{};
  Collect(engine.FindObjectsOfType<MeshRenderer>(), items_);
  GatherLights(engine, lights_);
  sky_settings_ = engine.FindObjectOfType<SkyAndFog>();
  // The hash gathers scene contents here once, so SceneKey only has to add what depends on the
  // cameras and the picture size.
  frame_hash_ = FrameHash{};
  for (const Item& it : items_) {
    frame_hash_.Add(it.model);
    frame_hash_.Add(it.mesh);
    for (const auto& m : it.materials) {
      if (!m) continue;
      for (const auto& [name, c] : m->colors) frame_hash_.Add(c);
      frame_hash_.Add(m->emissive);
      frame_hash_.Add(m->mainTexture.get());
      // The pointer alone would miss new pixels in the same texture; the version covers them, and
      // DrawPicture raises it after each drawing.
      if (m->mainTexture) frame_hash_.Add(m->mainTexture->version);
    }
  }
  frame_hash_.Add(lights_.direction);
  frame_hash_.Add(lights_.color);
  frame_hash_.Add(lights_.intensity);
  for (const auto& p : lights_.points) frame_hash_.Add(p);
}

uint64_t SceneRenderer::SceneKey(const std::vector<Camera*>& cameras, int width, int height) const {
  // Works on a copy, so the frame's hash stays as BeginFrame left it and several keys can be made
  // from it.
  FrameHash key = frame_hash_;
  key.Add(width);
  key.Add(height);
  key.Add(quality);
  for (const Camera* c : cameras) {
    // Hashing the finished matrices means settings that clamp to the same view share a key: fields
    // of view of 180 and 200 degrees both become 179.
    View v = CameraView(*c, width, height);
    key.Add(v.view);
    key.Add(v.projection);
    key.Add(c->backgroundColor);
    key.Add(c->clearToSky);
    key.Add(c->depth);
    key.Add(c->targetTexture.get());
  }
  if (sky_settings_) {
    const SkyAndFog& s = *sky_settings_;
    for (Color c : {s.zenith, s.horizon, s.ground, s.fogColor}) key.Add(c);
    for (float f : {s.clouds, s.fogStart, s.fogEnd}) key.Add(f);
  }
  return key.value();
}

void SceneRenderer::ShadowPass(const std::vector<Item>& items, const Lights& lights, const View& view,
                               glm::mat4* lightViewProj) {
  const int size = quality >= 4 ? 2048 : 1024;
  if (!EnsureShadowMap(size)) return;
  const float radius = 12.0f;
  Vec3 focus = view.position + view.forward * radius * 0.8f;
  Vec3 dir = lights.direction;
  Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // The light's axes depend on its direction only; the focus is snapped to whole shadow texels
  // in them (and its depth to whole metres), so shadow edges keep still while the camera moves
  // and a camera that moves less than a texel keeps the same map.
  glm::mat4 axes = glm::lookAt(Vec3(0.0f), dir, up);
  float texel = 2.0f * radius / static_cast<float>(size);
  Vec3 f = Vec3(axes * Vec4(focus, 1.0f));
  Vec3 snapped(std::floor(f.x / texel) * texel, std::floor(f.y / texel) * texel, std::floor(f.z));
  glm::mat4 lightView = glm::translate(glm::mat4(1.0f), Vec3(0.0f, 0.0f, -60.0f) - snapped) * axes;
  glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 1.0f, 140.0f);
  *lightViewProj = proj * lightView;

  // Nothing that casts a shadow moved, nor the light's view: the map from before still holds.
  FrameHash key;
  key.Add(*lightViewProj);
  for (const Item& it : items) {
    if (!it.castShadows) continue;
    key.Add(it.model);
    key.Add(it.mesh);
  }
  if (key.value() == shadow_key_) return;
  shadow_key_ = key.value();
  shadowViewProj_ = *lightViewProj;
  stats_.shadowPasses += 1;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  shadow_.Use();
  stats_.stateChanges += 1;
  shadow_.Set("uLightViewProj", *lightViewProj);
  Frustum frustum(*lightViewProj);
  std::vector<const Item*> casters;
  casterBoxes_.clear();
  for (const Item& it : items)
    if (it.castShadows && frustum.Sees(it.centre, it.radius)) {
      casters.push_back(&it);
      casterBoxes_.push_back(LightBox(it, *lightViewProj));
    }
  DrawPositionsOnly(shadow_, casters, kAnyPass);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

std::pair<Vec3, Vec3> SceneRenderer::LightBox(const Item& it, const glm::mat4& lightViewProj) {
  const glm::mat4 m = lightViewProj * it.model;
  Vec3 lo(1e30f), hi(-1e30f);
  for (int c = 0; c < 8; ++c) {
    Vec3 p((c & 1) ? it.mesh->boundsMax.x : it.mesh->boundsMin.x, (c & 2) ? it.mesh->boundsMax.y : it.mesh->boundsMin.y,
           (c & 4) ? it.mesh->boundsMax.z : it.mesh->boundsMin.z);
    Vec3 q(m * Vec4(p, 1.0f));
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  return {lo, hi};
}

bool SceneRenderer::MayBeShadowed(const Item& it) const {
  if (shadowSize_ <= 0) return true;
  const auto [lo, hi] = LightBox(it, shadowViewProj_);
  // The filter reads up to three texels round a pixel's place in the map (clip space spans two
  // units over the map's width); the depth bias and the casters' offset are far under 0.01.
  const float reach = 8.0f / static_cast<float>(shadowSize_), depthSlack = 0.01f;
  for (const auto& [clo, chi] : casterBoxes_)
    if (lo.x < chi.x + reach && hi.x > clo.x - reach && lo.y < chi.y + reach && hi.y > clo.y - reach &&
        hi.z > clo.z - depthSlack)
      return true;
  return false;
}

// Gives the sky and lit shaders the same surroundings. The given shader must already be in use, as
// it is in both callers.
void SceneRenderer::SetEnvironment(Shader& s, const Lights& lights, const Environment& env) {
  s.Set("uEnvTop", env.top);
  s.Set("uEnvHorizon", env.horizon);
  s.Set("uEnvBottom", env.bottom);
  s.Set("uStudio", env.studio);
  s.Set("uClouds", env.clouds);
  // Lights store the direction in which light travels; negated, it points towards the sun.
  s.Set("uSunDir", -lights.direction);
  s.Set("uSunColor", lights.color * lights.intensity);
}

void SceneRenderer::DrawSky(const View& view, const Lights& lights, const Environment& env) {
  if (!sky_tried_) {
    sky_tried_ = true;
    std::string error;
    if (!sky_.Build(kSkyVertex, kSkyFragment, &error))
      Log::Warning("Renderer: the sky's program did not build (" + error + "); views show their clear colour");
  }
  if (!sky_.built()) return;
  // After the solid surfaces, at the far plane: only where none of them is drawn.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  sky_.Use();
  stats_.stateChanges += 1;
  sky_.Set("uInvViewProj", glm::inverse(view.projection * view.view));
  SetEnvironment(sky_, lights, env);
  glBindVertexArray(skyVao_);
  stats_.stateChanges += 1;
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  stats_.drawCalls += 1;
  stats_.triangles += 1;
}

void SceneRenderer::DrawItems(const std::vector<Item>& items, const View& view, const Lights& lights,
                              const Environment& env, const glm::mat4& lightViewProj, bool shadows, bool depthFirst,
                              bool sky) {
  glm::mat4 viewProj = view.projection * view.view;
  Frustum frustum(viewProj);
  std::vector<const Item*> opaque;
  std::vector<std::pair<float, const Item*>> seeThrough;
  for (const Item& it : items) {
    if (it.radius < view.minRadius || !frustum.Sees(it.centre, it.radius)) continue;
    bool anyClear = false, anySolid = false;
    Passes(it, &anySolid, &anyClear);
    if (anyClear) seeThrough.emplace_back(glm::length(it.centre - view.position), &it);
    if (anySolid) opaque.push_back(&it);
  }

  // Depth first: the costly lit program then runs once a pixel, for its nearest surface, in
  // place of once for every surface drawn over it. For the screen's view, and while its solid
  // items are few (a room, a menu's scene): a view of many small items (the maps) would pay a
  // draw call each and gain little, and the overhead map views draw flat from above.
  const bool prepass = depthFirst && !opaque.empty() && opaque.size() <= kDepthFirstItems;
  if (prepass) {
    depth_.Use();
    stats_.stateChanges += 1;
    depth_.Set("uViewProj", viewProj);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    DrawPositionsOnly(depth_, opaque, kSolidPass);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  // The pass's programs are built and set up as its items first need them: with what this view
  // shows, with the lacquer or without, with shadows or (items no shadow reaches) without.
  pass_.features = (shadows ? kShadows : 0) | (env.fog ? kFog : 0) | (env.studio > 0.0f ? kStudio : 0) |
                   (env.studio < 1.0f ? kSun : 0) | (env.clouds > 0.0f ? kClouds : 0);
  pass_.points = static_cast<int>(std::min<size_t>(lights.points.size(), kMaxPoints));
  pass_.view = view;
  pass_.lights = &lights;
  pass_.env = &env;
  pass_.lightViewProj = lightViewProj;
  pass_.shadows = shadows;
  for (int v = 0; v < kLitVariants; ++v) {
    litPrograms_[v] = nullptr;
    litModelFor_[v] = {nullptr, 0};
  }
  litNow_ = nullptr;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  stats_.stateChanges += 1;
  glActiveTexture(GL_TEXTURE0);

  if (prepass) {
    // The nearest surface passes, and of surfaces at the same depth only the first drawn (the
    // stencil marks a shaded pixel): what drawing with "less" alone shows.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  }
  for (size_t i = 0; i < opaque.size();) {
    const int n = Batch(opaque, i);
    DrawMaterials(&opaque[i], n, false);
    i += static_cast<size_t>(n);
  }
  glDisable(GL_STENCIL_TEST);
  glDepthFunc(GL_LESS);
  if (sky) {
    DrawSky(view, lights, env);
    litNow_ = nullptr;
  }
  if (!seeThrough.empty()) {
    std::stable_sort(seeThrough.begin(), seeThrough.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const auto& [distance, it] : seeThrough) DrawMaterials(&it, 1, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
}

Shader& SceneRenderer::LitForPass(int variant) {
  if (litPrograms_[variant]) return *litPrograms_[variant];
  int features = pass_.features | ((variant & 1) ? kCoat : 0) | ((variant & 4) ? kTinted : 0);
  if (variant & 2) features &= ~kShadows;
  Shader& lit = Lit(features, pass_.points);
  const View& view = pass_.view;
  const Lights& lights = *pass_.lights;
  const Environment& env = *pass_.env;
  lit.Use();
  litNow_ = &lit;
  stats_.stateChanges += 1;
  lit.Set("uViewProj", view.projection * view.view);
  lit.Set("uLightViewProj", pass_.lightViewProj);
  lit.Set("uCameraPos", view.position);
  // What is the same for every pixel is worked out here, once, in linear light.
  lit.Set("uToLight", glm::normalize(-lights.direction));
  lit.Set("uLightColor", Linear(lights.color * lights.intensity));
  Vec3 ambient = Linear(lights.ambient);
  lit.Set("uHemiLow", ambient * 0.45f);
  lit.Set("uHemiHigh", ambient * 1.15f);
  int count = static_cast<int>(lights.points.size());
  lit.Set("uPointCount", count);
  for (int i = 0; i < count; ++i) {
    std::string idx = std::to_string(i);
    lit.Set(("uPointPos[" + idx + "]").c_str(), lights.points[i].first);
    lit.Set(("uPointColor[" + idx + "]").c_str(), Linear(lights.points[i].second));
  }
  lit.Set("uShadows", (features & kShadows) ? 1 : 0);
  lit.Set("uShadowTexel", Vec2(shadowSize_ > 0 ? 1.0f / shadowSize_ : 0.0f));
  lit.Set("uFog", env.fog ? 1 : 0);
  lit.Set("uFogColor", env.fogColor);
  lit.Set("uFogRange", env.fogRange);
  SetEnvironment(lit, lights, env);
  lit.Set("uShadowMap", 1);
  lit.Set("uTexture", 0);
  litPrograms_[variant] = &lit;
  // Two variants can be one program (the full one standing in for both): uModel is the
  // program's, so each knows what the other placed.
  for (int v = 0; v < kLitVariants; ++v)
    if (v != variant && litPrograms_[v] == &lit) litModelFor_[variant] = litModelFor_[v];
  return lit;
}

void SceneRenderer::Passes(const Item& it, bool* solid, bool* seeThrough) {
  *solid = *seeThrough = false;
  const auto& runs = it.mesh->slotRuns;
  for (size_t i = 0; i < it.materials.size(); ++i) {
    const auto& m = it.materials[i];
    if (!m || (!runs.empty() && (i >= runs.size() || runs[i].count == 0))) continue;
    (IsSeeThrough(*m) ? *seeThrough : *solid) = true;
  }
}

bool SceneRenderer::SameLook(const Item& a, const Item& b) {
  if (a.mesh != b.mesh || a.materials.size() != b.materials.size()) return false;
  for (size_t i = 0; i < a.materials.size(); ++i) {
    const Material *x = a.materials[i].get(), *y = b.materials[i].get();
    if (x == y) continue;
    if (!x || !y || x->colors != y->colors || x->metallic != y->metallic || x->smoothness != y->smoothness ||
        x->emissive != y->emissive || x->clearCoat != y->clearCoat || x->mainTexture != y->mainTexture)
      return false;
  }
  return true;
}

void SceneRenderer::DrawPositionsOnly(Shader& s, const std::vector<const Item*>& items, Pass pass) {
  for (size_t i = 0; i < items.size();) {
    const int n = Batch(items, i);
    SetModels(s, &items[i], n, false);
    glBindVertexArray(items[i]->mesh->vao);
    stats_.stateChanges += 1;
    DrawRuns(*items[i], pass, n);
    i += static_cast<size_t>(n);
  }
}

int SceneRenderer::Batch(const std::vector<const Item*>& list, size_t first) {
  int n = 1;
  while (n < kMaxInstances && first + n < list.size() && SameLook(*list[first], *list[first + n])) ++n;
  return n;
}

void SceneRenderer::SetModels(Shader& s, const Item* const* items, int count, bool normals) {
  glm::mat4 models[kMaxInstances];
  glm::mat3 normalMatrices[kMaxInstances];
  for (int i = 0; i < count; ++i) {
    models[i] = items[i]->model;
    if (normals) normalMatrices[i] = glm::mat3(glm::transpose(glm::inverse(items[i]->model)));
  }
  s.Set("uModel", models, count);
  if (normals) s.Set("uNormalMatrix", normalMatrices, count);
}

int SceneRenderer::DrawRuns(const Item& it, Pass pass, int instances) {
  const auto& runs = it.mesh->slotRuns;
  auto draw = [&](uint32_t first, uint32_t count) {
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t));
    if (instances > 1) glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, offset, instances);
    else glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, offset);
    stats_.drawCalls += 1;
    stats_.triangles += static_cast<int>(count / 3) * instances;
  };
  if (runs.empty()) {
    draw(0, static_cast<uint32_t>(it.mesh->indexCount));
    return 1;
  }
  int calls = 0;
  uint32_t first = 0, count = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Material* m = i < it.materials.size() ? it.materials[i].get() : nullptr;
    bool wanted = m && runs[i].count > 0 && (pass == kAnyPass || IsSeeThrough(*m) == (pass == kSeeThroughPass));
    if (!wanted) continue;
    if (count > 0 && first + count == runs[i].first) {
      count += runs[i].count;
      continue;
    }
    if (count > 0) draw(first, count), ++calls;
    first = runs[i].first;
    count = runs[i].count;
  }
  if (count > 0) draw(first, count), ++calls;
  return calls;
}

void SceneRenderer::UseLit(const Item* const* items, int instances, const Material* const* slots, int count,
                           bool transparent) {
  bool coat = false;
  GpuTexture* tex = nullptr;
  for (int i = 0; i < count; ++i) {
    if (!slots[i]) continue;
    coat |= slots[i]->clearCoat > 0.0f;
    if (!tex && slots[i]->mainTexture) tex = cache_.TextureFor(*slots[i]->mainTexture);
  }
  bool shadowed = false;
  for (int i = 0; i < instances && pass_.shadows && !shadowed; ++i) shadowed = MayBeShadowed(*items[i]);
  const bool tinted = tex || !items[0]->mesh->whiteColours;
  const int variant = (coat ? 1 : 0) | (pass_.shadows && !shadowed ? 2 : 0) | (tinted ? 4 : 0);
  Shader& lit = LitForPass(variant);
  if (&lit != litNow_) {
    lit.Use();
    litNow_ = &lit;
    stats_.stateChanges += 1;
  }
  const std::pair<const Item*, int> placed{items[0], instances};
  if (litModelFor_[variant] != placed) {
    SetModels(lit, items, instances, true);
    for (int v = 0; v < kLitVariants; ++v)
      if (litPrograms_[v] == &lit) litModelFor_[v] = placed;
  }
  Vec4 colors[Mesh::kMaxSlots], surfaces[Mesh::kMaxSlots];
  Vec2 highlights[Mesh::kMaxSlots];
  for (int i = 0; i < count; ++i) {
    const Material* m = slots[i];
    if (!m) {
      colors[i] = surfaces[i] = Vec4(0.0f);
      highlights[i] = Vec2(0.0f);
      continue;
    }
    Color c = m->HasProperty("_Color") ? m->color() : Color{1, 1, 1, 1};
    colors[i] = Vec4(Linear(c), transparent ? std::max(0.0f, c.a) : 1.0f);
    // A draw binds one texture: a slot with another one draws untextured.
    bool textured = tex && m->mainTexture && cache_.TextureFor(*m->mainTexture) == tex;
    const float smooth = std::clamp(m->smoothness, 0.0f, 1.0f);
    surfaces[i] = Vec4(std::clamp(m->metallic, 0.0f, 1.0f), smooth, m->clearCoat,
                       (m->emissive ? 1.0f : 0.0f) + (textured ? 2.0f : 0.0f));
    const float shininess = std::exp2(10.0f * smooth + 1.0f);
    highlights[i] = Vec2(shininess, (shininess + 8.0f) / 25.13f);
  }
  lit.Set("uSlotColor", colors, count);
  lit.Set("uSlotSurface", surfaces, count);
  lit.Set("uSlotHighlight", highlights, count);
  if (tex) {
    glBindTexture(GL_TEXTURE_2D, tex->texture);
    stats_.stateChanges += 1;
  }
}

void SceneRenderer::DrawMaterials(const Item* const* items, int instances, bool transparent) {
  const Item& it = *items[0];
  if (!it.mesh->slotRuns.empty()) {
    // One draw for every slot of this pass, each triangle in its own slot's material.
    const Material* slots[Mesh::kMaxSlots] = {};
    const int count = static_cast<int>(std::min<size_t>({it.materials.size(), it.mesh->slotRuns.size(), Mesh::kMaxSlots}));
    bool any = false;
    for (int i = 0; i < count; ++i) {
      const Material* m = it.materials[i].get();
      if (m && IsSeeThrough(*m) == transparent && it.mesh->slotRuns[i].count > 0) slots[i] = m, any = true;
    }
    if (!any) return;
    glBindVertexArray(it.mesh->vao);
    stats_.stateChanges += 1;
    UseLit(items, instances, slots, count, transparent);
    DrawRuns(it, transparent ? kSeeThroughPass : kSolidPass, instances);
    return;
  }
  bool bound = false;
  for (const auto& m : it.materials) {
    if (!m || IsSeeThrough(*m) != transparent) continue;
    if (!bound) {
      glBindVertexArray(it.mesh->vao);
      stats_.stateChanges += 1;
      bound = true;
    }
    const Material* one = m.get();
    UseLit(items, instances, &one, 1, transparent);
    DrawRuns(it, kAnyPass, instances);
    // Every material covers the whole mesh: the first solid one is what shows (a later one at
    // the same depth never passed the depth test), so the rest are not drawn.
    if (!transparent) break;
  }
}

void SceneRenderer::DrawCamera(const Camera& camera, GLuint framebuffer, int width, int height, bool clearColor,
                               bool allowShadows) {
  View view = CameraView(camera, width, height);
  stats_.cameras += 1;
  // Overhead map views (orthographic, into a texture) leave out what would be under 4 pixels.
  if (camera.orthographic && !allowShadows && height > 0)
    view.minRadius = 2.0f * 2.0f * std::abs(camera.orthographicSize) / static_cast<float>(height);

  Environment env;
  Color bg = camera.backgroundColor;
  if (camera.clearToSky && sky_settings_) {
    const SkyAndFog& sky = *sky_settings_;
    env.top = Linear(sky.zenith);
    env.horizon = Linear(sky.horizon);
    env.bottom = Linear(sky.ground);
    env.clouds = std::clamp(sky.clouds, 0.0f, 1.0f);
    env.fog = true;
    env.fogColor = Linear(sky.fogColor);
    float end = std::min(view.farPlane, std::max(sky.fogEnd, 1.0f));
    env.fogRange = {std::clamp(sky.fogStart, 0.0f, end - 0.5f), end};
    bg = sky.horizon;
  } else if (camera.clearToSky) {
    Vec3 b = Linear(bg);
    env.top = b * 0.8f;
    env.horizon = Linear({bg.r * 0.45f + 0.5f, bg.g * 0.45f + 0.52f, bg.b * 0.45f + 0.55f, 1});
    env.bottom = Linear({0.3f, 0.29f, 0.27f, 1}) * 0.6f;
    env.studio = 0.0f;
    env.fog = true;
    env.fogColor = env.horizon;
    env.fogRange = {view.farPlane * 0.25f, view.farPlane};
  } else {
    Vec3 b = Linear(bg);
    env.top = b * 0.6f + Vec3(0.004f);
    env.horizon = b * 1.6f + Vec3(0.02f);
    env.bottom = b * 0.5f;
    env.studio = 1.0f;
  }

  glm::mat4 lightViewProj(1.0f);
  bool shadows = allowShadows && lights_.shadows && quality >= 2;
  if (shadows) ShadowPass(items_, lights_, view, &lightViewProj);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // The view flips z, which turns the winding round; keep gl_FrontFacing meaning "outside".
  glFrontFace(GL_CW);
  if (clearColor) {
    // Clear in display colours: what the tone-mapped sky would show at the horizon.
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  DrawItems(items_, view, lights_, env, lightViewProj, shadows, allowShadows, clearColor && camera.clearToSky);
  glFrontFace(GL_CCW);
}

void SceneRenderer::DrawPicture(Engine& engine, const std::shared_ptr<ModelPicture>& picture) {
  ModelPicture& pic = *picture;
  pic.drawn = true;
  if (!pic.texture || !pic.build) return;
  Texture& tex = *pic.texture;
  const int w = std::clamp(tex.width, 1, 2048), h = std::clamp(tex.height, 1, 2048);
  GameObject* root = pic.build(engine);
  if (!root) return;

  std::vector<Item> items;
  Collect(root->GetComponentsInChildren<MeshRenderer>(true), items);
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Item& it : items) {
    for (int c = 0; c < 8; ++c) {
      Vec3 p((c & 1) ? it.mesh->boundsMax.x : it.mesh->boundsMin.x, (c & 2) ? it.mesh->boundsMax.y : it.mesh->boundsMin.y,
             (c & 4) ? it.mesh->boundsMax.z : it.mesh->boundsMin.z);
      Vec3 wp = Vec3(it.model * Vec4(p, 1.0f));
      lo = glm::min(lo, wp);
      hi = glm::max(hi, wp);
    }
  }
  root->SetActive(false);
  engine.Destroy(root);
  if (items.empty()) return;

  // Frame the bounds: the distance at which every corner fits inside the picture.
  float yaw = glm::radians(pic.yawDegrees), pitch = glm::radians(pic.pitchDegrees);
  Vec3 toCamera(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
  Vec3 centre = (lo + hi) * 0.5f;
  const float fov = glm::radians(25.0f);
  float aspect = static_cast<float>(w) / static_cast<float>(h);
  float ty = std::tan(fov * 0.5f) * std::clamp(pic.fill, 0.1f, 1.0f), tx = ty * aspect;
  Vec3 fwd = -toCamera;
  Vec3 right = glm::normalize(glm::cross(fwd, Vec3(0, 1, 0)));
  Vec3 up = glm::cross(right, fwd);
  float dist = 0.0f;
  for (int c = 0; c < 8; ++c) {
    Vec3 p((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
    Vec3 d = p - centre;
    float a = glm::dot(d, right), b = glm::dot(d, up), k = glm::dot(d, toCamera);
    dist = std::max({dist, std::abs(a) / tx + k, std::abs(b) / ty + k});
  }
  View view;
  view.position = centre + toCamera * dist;
  view.forward = fwd;
  view.view = glm::lookAt(view.position, centre, Vec3(0, 1, 0));
  view.projection = glm::perspective(fov, aspect, std::max(0.01f, dist * 0.05f), dist * 4.0f);
  view.farPlane = dist * 4.0f;

  Lights lights;
  lights.direction = glm::normalize(-toCamera * 0.4f + Vec3(0.35f, -1.0f, -0.2f));
  lights.color = {1.0f, 0.97f, 0.93f};
  lights.intensity = 1.25f;
  lights.ambient = {0.5f, 0.52f, 0.58f};
  lights.points.emplace_back(centre + Vec3(-dist, dist * 0.3f, -dist) * 0.6f, Vec3(0.5f, 0.62f, 1.0f) * 1.2f);
  Environment env;
  env.top = Vec3(0.04f);
  env.horizon = Vec3(0.12f, 0.13f, 0.15f);
  env.bottom = Vec3(0.03f);
  env.studio = 1.0f;

  // Draw with multisampling, resolve, read back.
  GLuint msFbo = 0, msColor = 0, msDepth = 0, fbo = 0, color = 0;
  glGenFramebuffers(1, &msFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
  msColor = AttachRenderBuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, 4, w, h);
  msDepth = AttachRenderBuffer(GL_DEPTH_STENCIL_ATTACHMENT, GL_DEPTH24_STENCIL8, 4, w, h);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  color = AttachRenderBuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, 1, w, h);

  glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
  DrawItems(items, view, lights, env, glm::mat4(1.0f), false, false, false);

  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &msFbo);
  glDeleteFramebuffers(1, &fbo);
  GLuint rbs[3] = {msColor, msDepth, color};
  glDeleteRenderbuffers(3, rbs);

  // Rows top first, and straight alpha so the antialiased edges do not darken over the UI.
  tex.width = w;
  tex.height = h;
  tex.rgba.assign(pixels.size(), 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = &pixels[static_cast<size_t>(h - 1 - y) * w * 4];
    uint8_t* dst = &tex.rgba[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x) {
      const uint8_t* s = src + x * 4;
      uint8_t* d = dst + x * 4;
      int a = s[3];
      for (int k = 0; k < 3; ++k) d[k] = a > 0 ? static_cast<uint8_t>(std::min(255, s[k] * 255 / a)) : 0;
      d[3] = static_cast<uint8_t>(a);
    }
  }
  tex.renderTarget = false;
  tex.version += 1;

  // Most of a picture is its clear background: between uploads it is kept with the runs of clear
  // pixels left out, and unpacked to the same bytes whenever anything needs them.
  auto packed = std::make_shared<const std::vector<uint8_t>>(PackClearRuns(tex.rgba));
  tex.GetBackWith([packed](Texture& t) { t.rgba = UnpackClearRuns(*packed); });
  tex.DropPixels();
}

}  // namespace pl::render
