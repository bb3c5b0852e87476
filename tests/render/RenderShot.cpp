// Opens a scene in the window, runs some frames and writes a screenshot: for looking at the
// renderer without the game program, and for the pictures in docs/screenshots.
//   render_shot [--scene RenderTest] [--frames 30] [--out shot.png] [--quality 5] [--hidden]
//               [--size 1280x720] [--next-at FRAME] [--no-ui] [--fov DEG] [--look x,y,z:tx,ty,tz]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render/scene/RenderTestScene.h"
#include "platform/engine/Input.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/render/Window.h"

int main(int argc, char** argv) {
  std::string scene = "RenderTest", out;
  pl::WindowOptions options;
  options.frames = 30;
  options.dt = 1.0f / 60.0f;
  int quality = -1;
  // Frames count from 1, so -1 matches none of them and no key is pressed.
  int press = -1;  // frame at which to press "right"
  bool look = false, noUi = false;
  pl::Vec3 eye{0.0f}, target{0.0f};
  float fov = 0.0f;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Consumes the following argument by moving i on. With none left it returns an empty string,
    // which the numeric options turn into 0.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--scene") scene = next();
    else if (a == "--frames") options.frames = std::atoi(next().c_str());
    else if (a == "--out") out = next();
    else if (a == "--quality") quality = std::atoi(next().c_str());
    else if (a == "--hidden") options.hidden = true;
    else if (a == "--next-at") press = std::atoi(next().c_str());
    else if (a == "--no-ui") noUi = true;
    else if (a == "--fov") fov = static_cast<float>(std::atof(next().c_str()));
    else if (a == "--look") {
      std::string s = next();
      // Takes effect only when all six numbers are read, as in "0,2,5:0,1,0"; with fewer, the
      // scene's own camera place is kept.
      look = std::sscanf(s.c_str(), "%f,%f,%f:%f,%f,%f", &eye.x, &eye.y, &eye.z, &target.x, &target.y, &target.z) == 6;
    }
    else if (a == "--size") {
      std::string s = next();
      // Only the numbers that are read get written, so "800" changes the width and leaves the
      // height at its default.
      std::sscanf(s.c_str(), "%dx%d", &options.width, &options.height);
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 64;
    }
  }
  options.screenshot = out;
  pl::Engine engine;
  if (quality >= 0) engine.app().SetQualityLevel(quality);
  pl::RenderTestScene::Register(engine);
  engine.scenes().LoadScene(scene);
  int frame = 0;
  return pl::RunWindowed(engine, options, [&](pl::Window& w) {
    ++frame;
    // Done once, on the first frame, when the loaded scene's objects can be found. Canvases made
    // later stay visible even with --no-ui.
    if (frame == 1) {
      if (pl::GameObject* cam = engine.Find("Main Camera")) {
        if (look) {
          // The position comes first, because LookAt turns the camera from wherever it stands at
          // that moment.
          cam->transform()->localPosition = eye;
          cam->transform()->LookAt(target);
        }
        // Zero stands for "not given" and keeps the scene's own field of view.
        if (fov > 0.0f) cam->GetComponent<pl::Camera>()->fieldOfView = fov;
      }
      if (noUi)
        for (pl::Canvas* c : engine.FindObjectsOfType<pl::Canvas>()) c->enabled = false;
    }
    if (frame == press) engine.input().KeyDown("right");
    // The key is held for two frames: with --next-at 10 it goes down on frame 10 and up on frame
    // 12.
    if (frame == press + 2) engine.input().KeyUp("right");
    // Reports the renderer's counts on the last frame asked for, and on stderr, so they stay apart
    // from normal output.
    if (frame == options.frames) {
      const auto& s = w.stats();
      std::fprintf(stderr, "frame %d: %d draw calls, %d triangles, %d cameras\n", frame, s.drawCalls, s.triangles, s.cameras);
    }
    return true;
  });
}
