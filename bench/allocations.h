// Counts the heap allocations of the benchmark program, to show which paths allocate per
// record. The count covers every thread; the benchmarks run on one.
#ifndef LAT_BENCH_ALLOCATIONS_H_
#define LAT_BENCH_ALLOCATIONS_H_

#include <cstdint>

namespace lat::bench {

uint64_t AllocationCount();

}  // namespace lat::bench

#endif  // LAT_BENCH_ALLOCATIONS_H_
