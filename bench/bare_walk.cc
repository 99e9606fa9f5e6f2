// lat_bare_walk FILE: the least a command over the whole "Data" list pays as a process of its
// own: the file mapped, "Data" found, its list followed through the Down links with each record
// copied once, the map dropped. Prints the records walked; exit 1 when there were none.
#include <cstdio>
#include <string>

#include "bench/baseline.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lat_bare_walk FILE\n");
    return 2;
  }
  const lat::bench::ListWalk walk = lat::bench::OpenAndShow(argv[1], 0);
  std::printf("%d %llu\n", walk.rows, static_cast<unsigned long long>(walk.checksum));
  return walk.rows > 0 ? 0 : 1;
}
