// The figures both benchmark programs print: medians with their ranges, and the machine's load.
#ifndef LAT_BENCH_FIGURES_H_
#define LAT_BENCH_FIGURES_H_

#include <string>
#include <vector>

namespace lat::bench {

double Median(std::vector<double> v);
// One number by a printf format.
std::string Format(const char* format, double a);
// "m (a-b)": a median and the range of the values it is the median of; "-" for none.
std::string Spread(const std::vector<double>& v, const char* format);
// The load average of the last minute; -1 when the system does not say.
double LoadAverage();

}  // namespace lat::bench

#endif  // LAT_BENCH_FIGURES_H_
