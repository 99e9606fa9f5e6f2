#include "ls_reg/windows/registry.h"

#include <windows.h>

#include "common/wide_text.h"

namespace lat {
namespace {

// Opened for reading only: a lookup never creates a key.
class OpenKey {
 public:
  explicit OpenKey(const Text& path) {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WideText(path).c_str(), 0, KEY_READ, &key_) !=
        ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

class WindowsRegistry : public Registry {
 public:
  RegistryText Read(const Text& key_path, const Text& value) override {
    RegistryText out;
    OpenKey key(key_path);
    if (!key.get()) return out;
    out.key_opened = true;
    const std::wstring name = WideText(value);
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return out;
    }
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &bytes) != ERROR_SUCCESS) {
      return out;
    }
    // The stored text need not end in a zero; it ends at the first one.
    data.resize(bytes / sizeof(wchar_t));
    if (size_t zero = data.find(L'\0'); zero != std::wstring::npos) data.resize(zero);
    out.is_text = true;
    out.text = FromWide(data);
    return out;
  }

  std::vector<Text> Subkeys(const Text& key_path) override {
    std::vector<Text> names;
    OpenKey key(key_path);
    if (!key.get()) return names;
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];  // the longest key name the registry allows, and its zero
      DWORD length = 256;
      LONG status =
          RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status != ERROR_SUCCESS) break;
      names.push_back(FromWide(std::wstring_view(name, length)));
    }
    return names;
  }
};

Registry*& Installed() {
  static Registry* registry = nullptr;
  return registry;
}

}  // namespace

Registry& MachineRegistry() {
  static WindowsRegistry real;
  return Installed() ? *Installed() : real;
}

void SetRegistryForTesting(Registry* registry) {
  Installed() = registry;
}

}  // namespace lat
