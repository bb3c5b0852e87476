#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

class Engine;
class Material;
class Transform;

// Gathers the static scenery of a scene as coloured, flat-shaded triangles and hands it out as
// one mesh per material per square area, so a whole map draws in a few calls and the areas out
// of view are still culled. Shapes take a colour that tints their material (vertex colours).
class SceneryBatch {
 public:
  // `cellSize` metres: the side of one area.
  explicit SceneryBatch(float cellSize = 160.0f);

  // Registers a surface; shapes name it by the returned slot.
  int AddMaterial(std::shared_ptr<Material> material, bool castShadows = true);

  // One triangle, counter-clockwise seen from its front; `uv` per corner (texture metres).
  void Triangle(int slot, Vec3 a, Vec3 b, Vec3 c, Color color, Vec2 uva = {}, Vec2 uvb = {}, Vec2 uvc = {});
  void Quad(int slot, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec2 uva = {}, Vec2 uvb = {}, Vec2 uvc = {},
            Vec2 uvd = {});
  // A unit box (size 1, centred) under `m`. Side faces take texture coordinates in metres across
  // and up divided by `tile`, so a facade texture repeats once per `tile`.
  void Box(int slot, const glm::mat4& m, Color color, Vec2 tile = Vec2(0.0f));
  void Box(int slot, Vec3 centre, Vec3 size, float headingDegrees, Color color, Vec2 tile = Vec2(0.0f));
  // An upright prism of `sides` facets from `base` up by `height`; `topScale` 0 makes a cone.
  void Column(int slot, Vec3 base, float radius, float height, int sides, Color color, float topScale = 1.0f);
  // A lumpy stone: a faceted ball of `size` metres resting on `base`, its shape drawn from `seed`.
  void Stone(int slot, Vec3 base, Vec3 size, uint32_t seed, Color color);
  // A pitched roof over a footprint of `size` (x across, z along) whose eaves sit at `base`.
  void GableRoof(int slot, Vec3 base, Vec2 size, float height, float headingDegrees, Color color);

  int triangleCount() const;
  // Creates one object per material and area under `parent`, named "<name><area>_<material>".
  void Build(Engine& e, Transform* parent, const std::string& name) const;

 private:
  struct Part {
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
  };
  struct Surface {
    std::shared_ptr<Material> material;
    bool castShadows = true;
  };
  Part& PartAt(int slot, Vec3 centre);

  float cell_;
  std::vector<Surface> surfaces_;
  std::map<std::pair<int, std::pair<int, int>>, Part> parts_;
};

}  // namespace pl
