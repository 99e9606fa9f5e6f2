#include "viewer/form/latview_args.h"

#include <cstdlib>
#include <cstring>

namespace lat {
namespace {

// "X,Y" with two non-negative decimal numbers.
bool ParseClick(const char* text, PaintBoxClick* at) {
  char* end = nullptr;
  const long x = std::strtol(text, &end, 10);
  if (end == text || *end != ',' || x < 0) return false;
  const char* second = end + 1;
  const long y = std::strtol(second, &end, 10);
  if (end == second || *end != '\0' || y < 0 || x > 1 << 20 || y > 1 << 20) return false;
  *at = PaintBoxClick{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  return true;
}

}  // namespace

bool LatviewAsked(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

SnapshotRequest TakeSnapshotRequest(std::vector<char*>& args) {
  SnapshotRequest request;
  std::vector<char*> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (i > 0 && std::strcmp(args[i], "--snapshot") == 0) {
      if (!has_value) request.error = "--snapshot mangler navnet på en PNG-fil";
      if (has_value) request.png = args[++i];
      request.wanted = true;
    } else if (i > 0 && std::strcmp(args[i], "--click") == 0) {
      PaintBoxClick at;
      if (!has_value || !ParseClick(args[++i], &at)) {
        request.error = "--click mangler X,Y i tegneflatens bildepunkter";
      }
      request.clicks.push_back(at);
    } else {
      rest.push_back(args[i]);
    }
  }
  if (request.error.empty() && !request.clicks.empty() && !request.wanted) {
    request.error = "--click krever --snapshot";
  }
  args = rest;
  return request;
}

}  // namespace lat
