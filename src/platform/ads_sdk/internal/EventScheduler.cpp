/*
 * Runs posted actions one at a time on a single worker thread, ordered by due time and then by
 * posting order. Post pushes onto a heap and starts the thread when first needed; Run sleeps until
 * the front item is due and calls it without holding the lock. Stop is final: it drops what is
 * queued, and later posts are ignored.
 */
#include "platform/ads_sdk/internal/EventScheduler.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"

namespace pl::ads::detail {

using Clock = std::chrono::steady_clock;

struct EventScheduler::Shared {
  struct Item {
    Clock::time_point due;
    std::uint64_t seq;
    std::function<void()> action;
  };
  // Min-heap on (due, seq).
  static bool Later(const Item& a, const Item& b) {
    // Reversed, since the standard heap functions keep the greatest item in front: due 10 comes
    // before 20, and on a tie seq 4 before 7.
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }

  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::vector<Item> heap;
  std::uint64_t next_seq = 0;
  // True while an action runs unlocked, so that an empty heap alone is not taken for idle.
  bool running = false;
  bool stopped = false;
  std::thread thread;

  // The worker holds its own reference, so it may outlive a scheduler destroyed from inside
  // one of its actions.
  static void Run(std::shared_ptr<Shared> self) {
    std::unique_lock lock(self->mutex);
    while (!self->stopped) {
      if (self->heap.empty()) {
        self->idle.notify_all();
        self->wake.wait(lock);
        continue;
      }
      auto due = self->heap.front().due;
      if (Clock::now() < due) {
        // A new post cuts this sleep short, and the loop then looks at the front again in case the
        // new item is due earlier.
        self->wake.wait_until(lock, due);
        continue;
      }
      std::pop_heap(self->heap.begin(), self->heap.end(), Later);
      Item item = std::move(self->heap.back());
      self->heap.pop_back();
      self->running = true;
      // Unlocked so that the action can itself call Post or Stop without deadlock.
      lock.unlock();
      // An exception leaving a thread function would end the program.
      try {
        item.action();
      } catch (const std::exception& e) {
        Log::Error(std::string("Test ad network: an event handler threw: ") + e.what());
      } catch (...) {
        Log::Error("Test ad network: an event handler threw an unknown exception");
      }
      item.action = nullptr;  // destroy captures before reporting idle
      lock.lock();
      self->running = false;
    }
    self->heap.clear();
    self->idle.notify_all();
  }
};

EventScheduler::EventScheduler() : shared_(std::make_shared<Shared>()) {}

EventScheduler::~EventScheduler() { Stop(); }

void EventScheduler::Post(std::chrono::milliseconds delay, std::function<void()> action) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->stopped) return;
  // The stopped test above keeps this from starting a new thread after Stop has moved the old one
  // out.
  if (!shared_->thread.joinable()) shared_->thread = std::thread(&Shared::Run, shared_);
  shared_->heap.push_back({Clock::now() + delay, shared_->next_seq++, std::move(action)});
  std::push_heap(shared_->heap.begin(), shared_->heap.end(), Shared::Later);
  shared_->wake.notify_one();
}

void EventScheduler::Stop() {
  std::thread thread;
  std::vector<Shared::Item> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
    thread = std::move(shared_->thread);
    // Released outside the lock: their captures may own objects that post on destruction.
    dropped.swap(shared_->heap);
    shared_->wake.notify_all();
  }
  if (!thread.joinable()) return;
  // Stop called from an action cannot join its own thread, so it detaches it; Run ends once that
  // action returns.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
}

bool EventScheduler::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared_->mutex);
  // An item due in 300 ms makes a 100 ms wait return false. Inside an action running stays true,
  // so a wait there lasts the whole timeout unless the scheduler is stopped.
  return shared_->idle.wait_for(lock, timeout, [&] {
    return shared_->stopped || (shared_->heap.empty() && !shared_->running);
  });
}

}  // namespace pl::ads::detail
