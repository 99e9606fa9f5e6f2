// Read-only access to the machine's registry (below HKEY_LOCAL_MACHINE), through an interface
// that tests can replace: no test ever writes a key.
#ifndef LAT_LS_REG_WINDOWS_REGISTRY_H_
#define LAT_LS_REG_WINDOWS_REGISTRY_H_

#include <vector>

#include "common/text.h"

namespace lat {

struct RegistryText {
  bool key_opened = false;
  bool is_text = false;  // a value of a text type was there
  Text text;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // One value of the key, read as text.
  virtual RegistryText Read(const Text& key, const Text& value) = 0;
  // The names of the key's subkeys in the order the registry gives them.
  virtual std::vector<Text> Subkeys(const Text& key) = 0;
};

// The machine's registry, unless a test has put another in its place.
Registry& MachineRegistry();
void SetRegistryForTesting(Registry* registry);  // nullptr: the real one again

}  // namespace lat

#endif  // LAT_LS_REG_WINDOWS_REGISTRY_H_
