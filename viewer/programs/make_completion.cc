// make-completion OUT: writes lattisan's bash completion, made from its commands' descriptions,
// to OUT. The build puts it into the package (packaging/).
#include <fstream>
#include <iostream>

#include "viewer/cli/completion.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Bruk: make-completion UT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << lat::BashCompletion();
  out.close();
  if (out) return 0;
  std::cerr << "make-completion: kan ikke skrive " << argv[1] << "\n";
  return 1;
}
