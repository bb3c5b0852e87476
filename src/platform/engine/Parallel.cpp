#include "platform/engine/Parallel.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace pl {
namespace {
// A phone has four to eight cores, some of them slow ones; past four bands a build mostly
// waits for the slowest.
constexpr unsigned kMaxBands = 4;
}  // namespace

int ParallelBandLimit() {
  static const int limit = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxBands));
  return limit;
}

void ParallelBands(size_t count, size_t minBand, const std::function<void(size_t, size_t)>& work) {
  if (count == 0) return;
  minBand = std::max<size_t>(minBand, 1);
  const size_t bands = std::clamp<size_t>(count / minBand, 1, static_cast<size_t>(ParallelBandLimit()));
  if (bands == 1) {
    work(0, count);
    return;
  }
  auto edge = [&](size_t b) { return count * b / bands; };
  std::vector<std::exception_ptr> failed(bands);
  std::vector<std::thread> workers;
  workers.reserve(bands - 1);
  auto run = [&](size_t b) {
    try {
      work(edge(b), edge(b + 1));
    } catch (...) {
      failed[b] = std::current_exception();
    }
  };
  for (size_t b = 1; b < bands; ++b) {
    try {
      workers.emplace_back(run, b);
    } catch (const std::system_error&) {
      run(b);  // no thread to be had: this band runs here
    }
  }
  run(0);
  for (std::thread& t : workers) t.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

}  // namespace pl
