#include "car/CarEffects.h"

#include <algorithm>
#include <cmath>

#include "car/GroundDust.h"
#include "car/RoadSurface.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/CarController.h"

namespace pl {
namespace {

constexpr int kPuffs = 14;       // smoke and dust puffs per car
constexpr float kMarkWidth = 0.24f;
constexpr float kMarkStep = 0.35f;  // metres between mark pieces
constexpr float kMarkAlpha = 0.6f;  // a fresh mark's rubber over the road
constexpr float kMarkFadeStep = 0.25f;  // seconds between refreshes of the marks' fading
constexpr float kSmokeAlpha = 0.3f;  // a fresh puff's opacity

GameObject* Shape(Engine& e, const char* name, Transform* parent, Mesh::Kind kind, std::shared_ptr<Material> m) {
  GameObject* go = e.CreateObject(name, parent);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Primitive(kind);
  r->mesh->segments = 8;
  r->sharedMaterials = {std::move(m)};
  r->castShadows = false;
  return go;
}

}  // namespace

void CarEffects::Start() {
  Engine& e = engine();
  car_ = Ref<CarController>(GetComponent<CarController>());
  dust_ = Ref<GroundDust>(e.FindObjectOfType<GroundDust>());

  // Marks stay where they were laid, even after the car has gone: their own object at the
  // world's origin, which goes with the scene, as the puffs do.
  GameObject* marks = e.CreateObject(name() + "SkidMarks");
  marks_mesh_ = std::make_shared<Mesh>();
  marks_mesh_->kind = Mesh::Kind::Triangles;
  auto* r = marks->AddComponent<MeshRenderer>();
  r->mesh = marks_mesh_;
  // See-through rubber, each piece fading by its age through its vertex colours.
  auto rubber = std::make_shared<Material>("SkidMarks", Color(0.05f, 0.05f, 0.055f, kMarkAlpha));
  rubber->smoothness = 0.1f;
  r->sharedMaterials = {rubber};
  r->castShadows = false;
  marks_object_ = Ref<GameObject>(marks);

  for (int i = 0; i < kPuffs; ++i) {
    auto m = std::make_shared<Material>("Smoke", Color(0.85f, 0.85f, 0.87f, kSmokeAlpha));
    m->smoothness = 0.0f;
    // Unlit, with a denser core inside a faint shell, so the puff thins out towards its edge
    // instead of showing a lit ball's rim.
    m->emissive = true;
    GameObject* puff = Shape(e, "Puff", nullptr, Mesh::Kind::Sphere, m);
    puff->GetComponent<MeshRenderer>()->mesh->segments = 16;
    GameObject* core = Shape(e, "PuffCore", puff->transform(), Mesh::Kind::Sphere, m);
    core->GetComponent<MeshRenderer>()->mesh->segments = 12;
    core->transform()->localScale = Vec3(0.6f);
    puff->SetActive(false);
    puffs_.push_back({Ref<GameObject>(puff)});
    puff_materials_.push_back(m);
  }

  auto flame = std::make_shared<Material>("NitroFlame", Color(0.45f, 0.7f, 1.0f, 1));
  flame->emissive = true;
  for (int side = 0; side < 2; ++side) {
    GameObject* f = Shape(e, "NitroFlame", transform(), Mesh::Kind::Capsule, flame);
    f->transform()->localPosition = {exhaust.x * (side ? -1.0f : 1.0f), exhaust.y, exhaust.z - 0.35f};
    f->transform()->SetLocalEulerAngles({90, 0, 0});
    f->SetActive(false);
    flames_[side] = Ref<GameObject>(f);
  }
}

void CarEffects::SetBrakeLamps(bool on) {
  // The model's tail lamps as they are now (the shown model can change): the "TailLight"
  // material wherever it is, in the body's slots or a part of its own, each on its own copy,
  // dim until the brake goes on. The body's other materials are left shared.
  for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
    for (size_t i = 0; i < r->sharedMaterials.size(); ++i) {
      const Material* shared = r->sharedMaterials[i].get();
      if (!shared || (shared->name != "TailLight" && shared->name != "TailLight (Instance)")) continue;
      Material* m = r->materialAt(i);
      auto it = tail_colors_.find(m);
      if (it == tail_colors_.end()) it = tail_colors_.emplace(m, m->color()).first;
      Color c = it->second;
      m->SetColor(on ? Color(1.0f, 0.12f, 0.08f, 1) : Color(c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, 1));
    }
  }
}

int CarEffects::puffsInAir() const {
  int n = 0;
  for (const Puff& p : puffs_)
    if (GameObject* go = p.object.get(); go && go->activeSelf()) ++n;
  return n;
}

bool CarEffects::flameShown() const {
  GameObject* f = flames_[0].get();
  return f && f->activeSelf();
}

void CarEffects::Mark(int wheel, Vec3 at, Vec3 side, bool laying) {
  if (!laying) {
    marking_[wheel] = false;
    return;
  }
  if (!marking_[wheel]) {
    marking_[wheel] = true;
    last_mark_[wheel] = at;
    return;
  }
  if (glm::distance(at, last_mark_[wheel]) < kMarkStep) return;
  Vec3 a = last_mark_[wheel], b = at;
  last_mark_[wheel] = at;
  Mesh& m = *marks_mesh_;
  Vec3 s = side * (kMarkWidth * 0.5f);
  Vec3 quad[4] = {a - s, a + s, b + s, b - s};
  // Wind the piece upwards whichever way the car goes.
  if (glm::cross(quad[1] - quad[0], quad[2] - quad[0]).y < 0.0f) std::swap(quad[1], quad[3]);
  uint32_t base = static_cast<uint32_t>(next_mark_) * 4;
  if (m.vertices.size() < base + 4) {
    m.vertices.resize(base + 4);
    m.colors.resize(base + 4, Color(1, 1, 1, 1));
    m.indices.resize(static_cast<size_t>(next_mark_ + 1) * 6);
    mark_born_.resize(static_cast<size_t>(next_mark_) + 1);
  }
  for (int k = 0; k < 4; ++k) {
    m.vertices[base + k] = quad[k];
    m.colors[base + k] = Color(1, 1, 1, 1);
  }
  mark_born_[next_mark_] = static_cast<float>(engine().time().time());
  uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  std::copy(idx, idx + 6, m.indices.begin() + static_cast<std::ptrdiff_t>(next_mark_) * 6);
  m.version += 1;
  next_mark_ = (next_mark_ + 1) % kMaxMarks;
  marks_ = std::min(marks_ + 1, kMaxMarks);
}

void CarEffects::Emit(Vec3 at, Color color, float size) {
  for (size_t i = 0; i < puffs_.size(); ++i) {
    Puff& p = puffs_[i];
    GameObject* go = p.object.get();
    if (!go || go->activeSelf()) continue;
    go->SetActive(true);
    go->transform()->SetPosition(at);
    go->transform()->localScale = Vec3(0.15f);
    // Unlit colours show brighter than lit ones: darkened to sit in the scene's light.
    puff_materials_[i]->SetColor({color.r * 0.62f, color.g * 0.62f, color.b * 0.62f, kSmokeAlpha});
    p.age = 0.0f;
    p.life = 0.9f + 0.3f * static_cast<float>(i % 3);
    p.size = size;
    p.drift = Vec3(0.4f * std::sin(static_cast<float>(i) * 2.1f), 0.6f, 0.4f * std::cos(static_cast<float>(i) * 1.7f));
    return;
  }
}

void CarEffects::Update() {
  CarController* car = car_.get();
  if (!car) return;
  float dt = engine().time().deltaTime();

  bool braking = car->brakeInput > 0.1f || car->handbrakeInput > 0.1f;
  if (braking != brake_on_ || !lamps_set_) {
    brake_on_ = braking;
    lamps_set_ = true;
    SetBrakeLamps(braking);
  }

  bool nitro = car->nitroActive();
  const float flicker = nitro ? 0.85f + 0.3f * std::sin(static_cast<float>(engine().time().time()) * 53.0f) : 0.0f;
  for (auto& ref : flames_)
    if (GameObject* f = ref.get()) {
      if (f->activeSelf() != nitro) f->SetActive(nitro);
      if (nitro) f->transform()->localScale = {0.16f, 0.5f * flicker, 0.16f};
    }

  float speed = car->speed();
  Vec3 side = transform()->right();
  GroundDust* dust = dust_.get();
  emit_timer_ -= dt;
  bool emit = emit_timer_ <= 0.0f;
  if (emit) emit_timer_ = 0.06f;
  for (int w = 0; w < 4; ++w) {
    WheelCollider* wheel = car->wheels[w].get();
    bool grounded = wheel && wheel->isGrounded();
    bool sliding = grounded && speed > minSpeed && wheel->slip() > slipForMarks;
    Vec3 at = grounded ? wheel->contactPoint() + Vec3(0, 0.03f, 0) : Vec3(0.0f);
    Mark(w, at, side, sliding);
    if (!emit || !grounded) continue;
    if (sliding && w >= 2) Emit(at + Vec3(0, 0.25f, 0), {0.86f, 0.86f, 0.88f, 1}, 0.45f + 0.4f * wheel->slip());
    else if (dust && w >= 2 && speed > dustSpeed && (!dust->offRoad || dust->offRoad(at)))
      Emit(at + Vec3(0, 0.2f, 0), dust->color, 0.4f + speed / 200.0f);
  }

  for (Puff& p : puffs_) {
    GameObject* go = p.object.get();
    if (!go || !go->activeSelf()) continue;
    p.age += dt;
    float t = p.age / p.life;
    if (t >= 1.0f) {
      go->SetActive(false);
      continue;
    }
    // Swells as it rises and thins out until it is gone.
    float grow = std::sqrt(t) * (1.0f + 1.2f * t);
    go->transform()->localScale = Vec3(0.15f + p.size * grow);
    go->transform()->SetPosition(go->transform()->position() + p.drift * dt);
    Color c = puff_materials_[&p - puffs_.data()]->color();
    c.a = kSmokeAlpha * (1.0f - t) * (1.0f - t);
    puff_materials_[&p - puffs_.data()]->SetColor(c);
  }
  FadeMarks(dt);
}

float CarEffects::markAlpha(int piece) const {
  if (!marks_mesh_ || piece < 0 || static_cast<size_t>(piece) * 4 >= marks_mesh_->colors.size()) return 0.0f;
  return kMarkAlpha * marks_mesh_->colors[static_cast<size_t>(piece) * 4].a;
}

void CarEffects::FadeMarks(float dt) {
  fade_timer_ -= dt;
  if (fade_timer_ > 0.0f || !marks_mesh_ || mark_born_.empty()) return;
  fade_timer_ = kMarkFadeStep;
  float now = static_cast<float>(engine().time().time());
  Mesh& m = *marks_mesh_;
  for (size_t piece = 0; piece < mark_born_.size(); ++piece) {
    float left = 1.0f - (now - mark_born_[piece]) / markLife;
    float alpha = std::clamp(left, 0.0f, 1.0f);
    alpha *= alpha * (3.0f - 2.0f * alpha);  // a gentle start and end to the fade
    for (size_t k = 0; k < 4; ++k) m.colors[piece * 4 + k].a = alpha;
  }
  m.version += 1;
}

}  // namespace pl
