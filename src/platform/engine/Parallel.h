#pragma once

#include <cstddef>
#include <functional>

namespace pl {

// Splits [0, count) into consecutive bands of at least `minBand` items and calls
// `work(begin, end)` once for each band, the calling thread taking the first and a worker
// thread each of the others; returns when every band is done (an exception thrown by a band is
// rethrown here, after all have finished). For pure computations only: a band may read what
// the caller owns and write its own items, never touch the engine, its objects or another
// band's items. A machine of one core, or a count too small to split, runs every band here.
void ParallelBands(size_t count, size_t minBand, const std::function<void(size_t begin, size_t end)>& work);

// The most bands ParallelBands runs at once on this machine.
int ParallelBandLimit();

}  // namespace pl
