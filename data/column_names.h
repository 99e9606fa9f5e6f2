// The names of the columns of an exported table, each once. A definition may hold a name twice,
// and a file may hold any name, so the names a table takes are chosen here for every output.
#ifndef LAT_DATA_COLUMN_NAMES_H_
#define LAT_DATA_COLUMN_NAMES_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/text.h"

namespace lat {

class UniqueNames {
 public:
  // ascii_case: names that differ only in the case of ASCII letters are the same name, as
  // they are to SQL.
  explicit UniqueNames(bool ascii_case = false) : ascii_case_(ascii_case) {}

  // Takes name; false when it was taken already.
  bool Take(std::string_view name);
  // base when it is free, else base + " (k)" for the first k from 2 that is; taken then.
  std::string Claim(const std::string& base);
  // The column of the occurrence-th field named `name` (Windows-1252) in its definition:
  // the name in UTF-8, + " (occurrence)" from the second on.
  static std::string FieldBase(const Text& name, int32_t occurrence);
  // FieldBase, claimed.
  std::string ClaimField(const Text& name, int32_t occurrence) {
    return Claim(FieldBase(name, occurrence));
  }

 private:
  bool ascii_case_;
  std::set<std::string> taken_;
};

}  // namespace lat

#endif  // LAT_DATA_COLUMN_NAMES_H_
