#pragma once

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/RenderStats.h"
#include "platform/render/internal/FrameHash.h"
#include "platform/render/internal/GpuCache.h"
#include "platform/render/internal/Shader.h"

namespace pl {
class Camera;
class Engine;
class GameObject;
class Light;
class Material;
class MeshRenderer;
class SkyAndFog;
struct ModelPicture;
}  // namespace pl

namespace pl::render {

// Where a camera looks from and how it projects, in GL's conventions.
struct View {
  glm::mat4 view{1.0f}, projection{1.0f};
  Vec3 position{0.0f}, forward{0, 0, 1};
  float farPlane = 1000.0f;
  // Items smaller than this (bounding radius, metres) are left out: detail a map view would
  // draw a pixel or two wide.
  float minRadius = 0.0f;
};

// Builds a camera's view for a picture of width x height pixels (a negative orthographic size
// draws as its absolute value).
View CameraView(const Camera& camera, int width, int height);

// Draws the 3D scene: mesh renderers lit by the scene's lights, shadows from the directional
// light, the sky, fog; and model pictures for icons.
class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  bool Init(std::string* error);

  // Gathers this frame's renderers and lights from the engine.
  void BeginFrame(Engine& engine);
  // Draws the camera's view into `framebuffer` (width x height). The first camera on a target
  // clears it; later ones draw over it (clearing depth only). Only cameras with `shadows` draw
  // the directional light's shadows (the view of the screen, not the maps' overhead views).
  void DrawCamera(const Camera& camera, GLuint framebuffer, int width, int height, bool clearColor, bool shadows = true);
  // What this frame's scene (after BeginFrame) and these cameras look like: equal keys draw the
  // same picture.
  uint64_t SceneKey(const std::vector<Camera*>& cameras, int width, int height) const;
  // Builds the picture's model, draws it into its texture (clear background) and removes it.
  void DrawPicture(Engine& engine, const std::shared_ptr<ModelPicture>& picture);

  GpuCache& cache() { return cache_; }
  RenderStats& stats() { return stats_; }
  int quality = 3;

 private:
  struct Item {
    const GpuMesh* mesh;
    glm::mat4 model;
    std::vector<std::shared_ptr<Material>> materials;
    Vec3 centre;
    float radius;
    bool castShadows;
  };
  struct Lights {
    Vec3 direction{-0.3f, -0.9f, -0.3f};
    Vec3 color{1.0f, 0.96f, 0.9f};
    float intensity = 1.0f;
    Vec3 ambient{0.35f, 0.38f, 0.45f};
    bool shadows = false;
    std::vector<std::pair<Vec3, Vec3>> points;  // position, colour x intensity
  };
  struct Environment {
    Vec3 top, horizon, bottom;
    float studio = 0.0f;
    float clouds = 0.0f;
    bool fog = false;
    Vec3 fogColor{0.0f};
    Vec2 fogRange{0.0f};
  };

  void Collect(const std::vector<MeshRenderer*>& renderers, std::vector<Item>& out);
  void GatherLights(Engine& engine, Lights& out);
  void ShadowPass(const std::vector<Item>& items, const Lights& lights, const View& view, glm::mat4* lightViewProj);
  // Whether any shadow in the map can fall on the item: its box in the light's view overlaps a
  // caster's (by more than the filter reaches) and some of it lies beyond that caster from the
  // light. An item no shadow reaches is drawn without looking the map up: the same picture.
  bool MayBeShadowed(const Item& item) const;
  // The item's box in the light's clip space (orthographic: no divide), low and high corners.
  static std::pair<Vec3, Vec3> LightBox(const Item& item, const glm::mat4& lightViewProj);
  // Opaque materials first, then the sky (if `sky`) where they left the background, then
  // see-through ones sorted farthest first with blending.
  void DrawItems(const std::vector<Item>& items, const View& view, const Lights& lights, const Environment& env,
                 const glm::mat4& lightViewProj, bool shadows, bool depthFirst, bool sky);
  // Draws `count` items that look the same (see SameLook) in one call, each in its place.
  void DrawMaterials(const Item* const* items, int count, bool transparent);
  // Items drawn together in one call, each in its own place: the same mesh and materials of the
  // same values (a car's four wheels).
  static constexpr int kMaxInstances = 8;
  static bool SameLook(const Item& a, const Item& b);
  // How many of `list` from `first` on look like it, at most kMaxInstances.
  static int Batch(const std::vector<const Item*>& list, size_t first);
  // Sets uModel (and uNormalMatrix) for these items, one an instance.
  static void SetModels(Shader& s, const Item* const* items, int count, bool normals);
  // Which passes an item draws in: opaque (solid) and see-through.
  static void Passes(const Item& item, bool* solid, bool* seeThrough);
  // Draws the item's index runs of the materials that belong to `pass` (kSolidPass,
  // kSeeThroughPass, or kAnyPass for every slot with a material), merging runs that touch: the
  // whole mesh for a mesh without slots. Returns the draw calls made.
  enum Pass { kSolidPass, kSeeThroughPass, kAnyPass };
  // `instances` copies of it, for the places SetModels gave.
  int DrawRuns(const Item& item, Pass pass, int instances = 1);
  // The depth-only passes (shadow map, depth first): `items` in batches of alike neighbours, with
  // `s` already in use, no materials.
  void DrawPositionsOnly(Shader& s, const std::vector<const Item*>& items, Pass pass);
  // Makes the lit program for `count` items that look the same current with these materials in
  // its slots (null: the slot is not drawn by this call).
  void UseLit(const Item* const* items, int count, const Material* const* slots, int slotCount, bool transparent);
  // The lit program with these LitFeature bits for this many point lights (the one with every
  // feature if it does not build).
  Shader& Lit(int features, int points);
  void DrawSky(const View& view, const Lights& lights, const Environment& env);
  void SetEnvironment(Shader& s, const Lights& lights, const Environment& env);
  bool EnsureShadowMap(int size);

  GpuCache cache_;
  // The lit program for each set of switches (LitFeature bits) and count of point lights (0 to 4,
  // and 5 for "read uPointCount"), built when first asked for.
  static constexpr int kLitFeatureSets = 128;
  std::unique_ptr<Shader> lit_[kLitFeatureSets * 6];
  // This pass's programs: without and with the lacquer (bit 1), with and without shadows (bit 2:
  // for items no shadow reaches), without and with vertex colours or a texture (bit 4), each
  // built and given the pass's settings when first used.
  struct LitPass {
    int features = 0, points = 0;
    View view;
    const Lights* lights = nullptr;
    const Environment* env = nullptr;
    glm::mat4 lightViewProj{1.0f};
    bool shadows = false;
  };
  static constexpr int kLitVariants = 8;
  Shader& LitForPass(int variant);
  LitPass pass_;
  Shader* litPrograms_[kLitVariants] = {};
  Shader* litNow_ = nullptr;  // the one in use
  // The items each of this pass's programs has uModel for: the first and how many.
  std::pair<const Item*, int> litModelFor_[kLitVariants] = {};
  // The shadow casters' boxes in the light's clip space, for the map drawn last.
  std::vector<std::pair<Vec3, Vec3>> casterBoxes_;
  glm::mat4 shadowViewProj_{1.0f};
  Shader shadow_, depth_, sky_;  // the sky's when a view first shows it (rooms never do)
  bool sky_tried_ = false;
  GLuint skyVao_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  std::vector<Item> items_;
  FrameHash frame_hash_;
  uint64_t shadow_key_ = 0;  // what the shadow map holds
  Lights lights_;
  const SkyAndFog* sky_settings_ = nullptr;
  RenderStats stats_;
};

}  // namespace pl::render
