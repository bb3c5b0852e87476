// The race's mini map tells the truth: the car's arrow is drawn where the map camera sees the
// car and points where the car points.
#include <gtest/gtest.h>

#include <cmath>

#include "TrackFixture.h"
#include "content/tracks/TrackNames.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/vehicle/WaypointsContainer.h"

namespace pl::testing {
namespace {

class MiniMap : public TrackFixture {
 protected:
  // A world point as the mini map shows it, in canvas units: through the map camera's
  // orthographic view onto its texture, then onto the view as its uv rectangle places it.
  Vec2 OnMap(Vec3 world) {
    Camera* camera = engine.Find("MiniMapCamera")->GetComponent<Camera>();
    Transform* t = camera->transform();
    Vec3 local = glm::inverse(t->rotation()) * (world - t->position());
    float size = std::abs(camera->orthographicSize);
    Vec2 uv((local.x / size + 1.0f) * 0.5f, (local.y / size + 1.0f) * 0.5f);
    GameObject* view = engine.Find("MiniMapView");
    Rect uvRect = view->GetComponent<RawImage>()->uvRect;
    Vec2 st((uv.x - uvRect.x) / uvRect.width, (uv.y - uvRect.y) / uvRect.height);
    Rect r = view->GetComponent<RectTransform>()->CanvasRect();
    return {r.x + st.x * r.width, r.y + st.y * r.height};
  }
};

TEST_F(MiniMap, TheArrowSitsOnTheCarAndPointsItsWay) {
  CarController* car = StartRace(tracks::kWinterCircuit);
  ASSERT_TRUE(car);
  Autopilot pilot;
  pilot.car = car;
  for (Transform* w : engine.Find("AIWaypoints")->GetComponent<WaypointsContainer>()->GetWaypoints())
    pilot.points.push_back(w->position());
  GameObject* arrow = engine.Find("MiniMapPlayer");
  ASSERT_TRUE(arrow);
  int checked = 0;
  for (int frame = 0; frame < 60 * 14; ++frame) {
    pilot.Drive();
    Step();
    if (frame % 60 != 59) continue;
    SCOPED_TRACE(frame);
    Transform* t = car->transform();
    Vec2 drawn = arrow->GetComponent<RectTransform>()->CanvasRect().center();
    Vec2 seen = OnMap(t->position());
    EXPECT_LT(glm::distance(drawn, seen), 1.5f) << "the arrow is off the car";
    Vec2 heading = glm::normalize(OnMap(t->position() + t->forward() * 20.0f) - seen);
    float turn = glm::radians(arrow->transform()->localEulerAngles().z);
    Vec2 pointing(-std::sin(turn), std::cos(turn));
    EXPECT_GT(glm::dot(heading, pointing), std::cos(glm::radians(4.0f))) << "the arrow points elsewhere";
    ++checked;
  }
  EXPECT_EQ(checked, 14);
}

}  // namespace
}  // namespace pl::testing
