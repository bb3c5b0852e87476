#include "shell/diagnostics/FPS.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Math.h"

namespace pl {

void FPS::Start() { StartCoroutine(Measure()); }

Coroutine FPS::Measure() {
  for (;;) {
    const Time& time = engine().time();
    const int startFrame = time.frameCount();
    const double startReal = time.realtimeSinceStartup();
    // Without a positive interval the loop still has to yield, so it waits one frame.
    if (frequency > 0.0f)
      co_await WaitForSeconds{frequency};
    else
      co_await NextFrame{};
    const double elapsed = engine().time().realtimeSinceStartup() - startReal;
    // A zero real interval has no rate; keep the last text rather than show infinity.
    if (elapsed <= 0.0) continue;
    // Divides by real time, not the requested interval: 61 frames in 1.02 seconds give 59.8, shown
    // as 60.
    const double rate = (engine().time().frameCount() - startFrame) / elapsed;
    fps = "FPS: " + std::to_string(RoundToInt(static_cast<float>(rate)));
  }
}

void FPS::OnGUI() {
  Gui::Label({static_cast<float>(engine().app().screenWidth) - 100.0f, 10.0f, 150.0f, 20.0f}, fps);
}

}  // namespace pl
