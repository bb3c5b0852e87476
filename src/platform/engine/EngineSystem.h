#pragma once

namespace pl {

class Engine;
class Object;

// A part of the platform that joins the frame loop (physics, renderer, HTTP polling, ...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Start of the frame: window events, input, finished downloads.
  virtual void PlatformEvents(Engine&) {}
  // One fixed step of the simulation, after FixedUpdate; reports triggers.
  virtual void PhysicsStep(Engine&, float /*dt*/) {}
  // After the frame's fixed steps, before Update: `Time::fixedStepFraction()` says how far the
  // frame is into the next step.
  virtual void AfterFixedSteps(Engine&) {}
  // Draws the frame; the OnGUI pass runs between BeginRender and EndRender.
  virtual void BeginRender(Engine&) {}
  virtual void EndRender(Engine&) {}
  // An object or component is about to be freed.
  virtual void Destroying(Object*) {}
};

}  // namespace pl
