// Game controllers through SDL's virtual joystick: no device and no display needed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/render/internal/GamepadEvents.h"
#include "platform/vehicle/PlayerInput.h"

namespace pl::render {
namespace {

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the pads object is made, as SDL looks at this hint when it starts. It keeps SDL
    // from catching interrupt and terminate signals, so the test run can still be stopped.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    pads = std::make_unique<GamepadEvents>();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "SDL has no game controller support here";
  }
  void TearDown() override {
    // Has to come before the reset, because unplugging pumps events through pads. After a skipped
    // set-up the device is still -1 and there is nothing to unplug.
    if (device >= 0) Unplug();
    pads.reset();
  }

  // Changes to the virtual pad stay pending until SDL updates it. The update turns them into
  // events, the loop hands those to the engine, and the frame lets the input settle before a test
  // reads it.
  void Pump() {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads->Apply(e, engine);
    engine.Frame(1.0f / 60.0f);
  }
  void Plug() {
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The pump lets the new device's event open the pad; SDL finds a joystick by instance id only
    // once it is open, so the lookup has to wait until after it.
    Pump();
    joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joystick, nullptr);
    // A raw 0 is the middle of a trigger's range and would read as half pressed, so both are moved
    // to their released end.
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
  }
  void Unplug() {
    SDL_JoystickDetachVirtual(device);
    device = -1;
    joystick = nullptr;
    Pump();
  }
  // Sticks -1..1; triggers 0..1, which the virtual pad's raw range spans from end to end.
  void Axis(SDL_GameControllerAxis axis, float value) {
    bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // A trigger at 0 gives -32768 and at 1 gives 32767. A stick is scaled by 32767 both ways, so
    // -1 becomes -32767 and the result fits 16 bits.
    float raw = trigger ? -32768.0f + value * 65535.0f : value * 32767.0f;
    SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(raw));
  }
  void Button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down); }
  DriverInput Drive() { return PlayerInput::Read(engine, nullptr, 0.0f, 1.0f / 60.0f); }

  Engine engine;
  std::unique_ptr<GamepadEvents> pads;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(GamepadTest, StickTriggersAndButtonsDriveTheCar) {
  Plug();
  EXPECT_EQ(engine.input().padCount(), 1);
  struct Case {
    float stick, gasTrigger, brakeTrigger;
    bool a, x, dpadRight;
    DriverInput want;
  };
  // Fields left out of the wanted input are at their defaults. The last row steers with the stick
  // centred, so the d-pad alone must give full lock.
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, false, false, false, {}},
      {-1.0f, 1.0f, 0.0f, false, false, false, {.gas = 1, .steer = -1}},
      {0.1f, 0.0f, 0.5f, true, false, false, {.brake = 0.5f, .handbrake = 1}},  // inside the dead zone
      {0.0f, 0.0f, 0.0f, false, true, true, {.steer = 1, .boost = 1}},
  };
  // Every control is written on each pass, so nothing held in one case leaks into the next.
  for (const Case& c : cases) {
    Axis(SDL_CONTROLLER_AXIS_LEFTX, c.stick);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.gasTrigger);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.brakeTrigger);
    Button(SDL_CONTROLLER_BUTTON_A, c.a);
    Button(SDL_CONTROLLER_BUTTON_X, c.x);
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, c.dpadRight);
    Pump();
    DriverInput d = Drive();
    SCOPED_TRACE(c.stick);
    EXPECT_NEAR(d.steer, c.want.steer, 0.01f);
    EXPECT_NEAR(d.gas, c.want.gas, 0.01f);
    EXPECT_NEAR(d.brake, c.want.brake, 0.01f);
    EXPECT_EQ(d.handbrake, c.want.handbrake);
    EXPECT_EQ(d.boost, c.want.boost);
  }
}

TEST_F(GamepadTest, UnpluggingLetsGoAndAPadPluggedInLaterWorks) {
  Plug();
  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Pump();
  // Makes sure the pedal is really held first; otherwise the zero after unplugging would prove
  // nothing.
  ASSERT_EQ(Drive().gas, 1.0f);
  Unplug();
  EXPECT_EQ(engine.input().padCount(), 0);
  EXPECT_FALSE(engine.input().GetKey("pad a"));
  EXPECT_EQ(Drive().gas, 0.0f) << "a pulled-out pad leaves no pedal held";
  EXPECT_EQ(Drive().handbrake, 0.0f);

  Plug();
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
  Pump();
  EXPECT_EQ(engine.input().padCount(), 1);
  EXPECT_NEAR(Drive().steer, 1.0f, 0.01f);
}

}  // namespace
}  // namespace pl::render
