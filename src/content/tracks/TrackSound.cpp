/*
 * Passes the road's smoothed centre line, half width and closed flag to a RoadSurface, using the
 * same smoothing as the visible road.
 */
#include "content/tracks/TrackSound.h"

#include "car/RoadSurface.h"
#include "content/tracks/TrackLayout.h"
#include "platform/engine/Engine.h"

namespace pl {

void TrackSound::Build(Engine& e, const TrackLayout& t) {
  auto* road = e.CreateObject("RoadSurface")->AddComponent<RoadSurface>();
  road->centerline = t.SmoothLine(8);
  road->halfWidth = t.roadWidth * 0.5f;
  road->closed = t.closed;
}

}  // namespace pl
