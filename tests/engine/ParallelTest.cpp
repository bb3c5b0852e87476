// Work split into bands over threads: every item done exactly once, in consecutive bands, and a
// failing band reported to the caller only after the others are done.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/engine/Parallel.h"

namespace pl {
namespace {

TEST(ParallelBands, EveryItemIsDoneOnceInConsecutiveBands) {
  struct Case {
    size_t count, minBand;
  } cases[] = {{0, 1}, {1, 1}, {3, 8}, {7, 1}, {8, 8}, {9, 2}, {1000, 8}, {1001, 0}};
  for (const Case& c : cases) {
    std::vector<int> done(c.count, 0);
    std::vector<std::pair<size_t, size_t>> bands;
    std::mutex mutex;
    ParallelBands(c.count, c.minBand, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) ++done[i];
      std::lock_guard<std::mutex> lock(mutex);
      bands.push_back({begin, end});
    });
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(done[i], 1) << c.count << " items, item " << i;
    std::sort(bands.begin(), bands.end());
    size_t at = 0;
    for (auto [begin, end] : bands) {
      EXPECT_EQ(begin, at) << c.count << " items";
      EXPECT_LT(begin, end) << c.count << " items: an empty band";
      EXPECT_GE(end - begin, std::max<size_t>(c.minBand, 1) * (bands.size() > 1)) << c.count << " items";
      at = end;
    }
    EXPECT_EQ(at, c.count);
    EXPECT_LE(bands.size(), static_cast<size_t>(ParallelBandLimit()));
  }
}

TEST(ParallelBands, AFailingBandIsRethrownAfterEveryBandHasFinished) {
  std::atomic<int> finished{0};
  EXPECT_THROW(ParallelBands(1000, 1,
                             [&](size_t begin, size_t end) {
                               if (end == 1000) throw std::runtime_error("last band");
                               for (size_t i = begin; i < end; ++i) (void)i;
                               ++finished;
                             }),
               std::runtime_error);
  EXPECT_EQ(finished.load(), ParallelBandLimit() - 1);
}

}  // namespace
}  // namespace pl
