#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/engine/Object.h"

namespace pl {

// Looks up a live object by slot and generation; null once the object has been destroyed.
Object* ResolveSlot(uint32_t slot, uint32_t generation);

// A handle to an engine object (id + generation). It reads as null after the target is destroyed
// at the end of a frame, so "set and not destroyed" is simply `if (ref)`.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      slot_ = target->slot();
      generation_ = target->generation();
      target_ = target;
    }
  }
  template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (generation_ == 0) return nullptr;
    Object* found = ResolveSlot(slot_, generation_);
    // The object the handle was made from, still in its slot: no type check needed.
    if (found && found == static_cast<Object*>(target_)) return target_;
    return dynamic_cast<T*>(found);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  // True when this handle was ever set, even if its target is gone now.
  bool assigned() const { return generation_ != 0; }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) {
    return a.slot_ == b.slot_ && a.generation_ == b.generation_;
  }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  T* target_ = nullptr;  // where the object was, compared with what the slot holds, never read alone
};

}  // namespace pl
