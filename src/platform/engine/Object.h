#pragma once

#include <cstdint>
#include <string>

namespace pl {

class Engine;

// Base of everything the engine owns and hands out handles to: scene objects and components.
class Object {
 public:
  virtual ~Object() = default;
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }
  // False once destruction has been requested; the object itself lives until the frame ends.
  bool alive() const { return !destroy_requested_; }

 private:
  friend class Engine;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  bool destroy_requested_ = false;
};

}  // namespace pl
