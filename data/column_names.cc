#include "data/column_names.h"

#include <algorithm>

namespace lat {

bool UniqueNames::Take(std::string_view name) {
  std::string key(name);
  if (ascii_case_) {
    std::transform(key.begin(), key.end(), key.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
  }
  return taken_.insert(std::move(key)).second;
}

std::string UniqueNames::Claim(const std::string& base) {
  std::string name = base;
  for (int k = 2; !Take(name); ++k) name = base + " (" + std::to_string(k) + ")";
  return name;
}

std::string UniqueNames::FieldBase(const Text& name, int32_t occurrence) {
  std::string base = ToUtf8(name);
  if (occurrence > 1) base += " (" + std::to_string(occurrence) + ")";
  return base;
}

}  // namespace lat
