// What the fuzz targets hold the code to beyond "no crash": a broken promise is told on stderr
// and then crashes the run, so that libFuzzer keeps the input that broke it.
#ifndef LAT_FUZZ_FUZZ_CHECK_H_
#define LAT_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

namespace lat::fuzz {

inline void Check(bool kept, const char* promise) {
  if (kept) return;
  std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
  std::abort();
}

}  // namespace lat::fuzz

#endif  // LAT_FUZZ_FUZZ_CHECK_H_
