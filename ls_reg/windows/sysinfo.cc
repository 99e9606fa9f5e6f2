// Who runs the program and where, from the machine's registry and the system's version.
#include "ls_reg/sysinfo.h"

#include <windows.h>

#include <array>

#include "ls_reg/platform.h"
#include "ls_reg/platform_parts.h"
#include "ls_reg/windows/registry.h"

namespace lat {
namespace {

constexpr const char* kLogonKey = "Network\\Logon";
constexpr const char* kComputerNameKey =
    "System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr const char* kTcpipKey = "System\\CurrentControlSet\\Services\\TCPIP\\Parameters";
constexpr const char* kInterfacesKey =
    "System\\CurrentControlSet\\Services\\TCPIP\\Parameters\\Interfaces";
constexpr const char* kPrintersKey = "System\\CurrentControlSet\\Control\\Print\\Printers";

constexpr std::array<const char*, 6> kPlatformNames = {
    "Windows Win32", "Windows 95/98/ME", "Windows NT/2000/XP", "Ukjent", "Ukjent 2", "Ukjent 3"};

struct SystemInfoState {};

SystemInfoState& State() {
  static SystemInfoState state;
  return state;
}

Text ReadText(const char* key, const char* value) {
  return Cut(MachineRegistry().Read(key, value).text, kLookupLength);
}

// An address stored as anything but one text (a list of texts, say) counts as none.
Text ReadAddress(const Text& key, const char* value) {
  RegistryText read = MachineRegistry().Read(key, value);
  return read.is_text ? read.text : Text(kNoAddress);
}

bool IsAddress(const Text& address) {
  return !address.empty() && address != kNoAddress;
}

// The version the system really runs: GetVersionEx answers as the program's manifest allows.
OSVERSIONINFOW SystemVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  using GetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto get = ntdll ? reinterpret_cast<GetVersionFunction>(
                         reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  if (!get || get(&info) != 0) {
    info = OSVERSIONINFOW{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&info);
#pragma GCC diagnostic pop
  }
  return info;
}

}  // namespace

Text OsVersionText() {
  const OSVERSIONINFOW info = SystemVersion();
  const char* name = info.dwPlatformId < kPlatformNames.size() ? kPlatformNames[info.dwPlatformId]
                                                               : kPlatformNames[3];
  return Cut(Cut(Text(name) + " Version: ", 35) + Dec(info.dwMajorVersion) + "." +
                 Dec(info.dwMinorVersion) + " Build: " + Dec(info.dwBuildNumber),
             kLookupLength);
}

// The environment is asked only when the logon key cannot be opened at all.
Text LoginName() {
  RegistryText logon = MachineRegistry().Read(kLogonKey, "Username");
  if (logon.key_opened) return Cut(logon.text, kLookupLength);
  return Cut(EnvironmentValue("USERNAME"), kLookupLength);
}

Text NodeName() {
  return ReadText(kComputerNameKey, "ComputerName");
}

Text DomainName() {
  Text domain = ReadText(kTcpipKey, "Domain");
  return domain.empty() ? ReadText(kTcpipKey, "DhcpDomain") : domain;
}

Text IpAddress() {
  if (!IpOverride().empty()) return IpOverride();
  if (DomainName().empty()) return Text();
  for (const Text& name : MachineRegistry().Subkeys(kInterfacesKey)) {
    const Text key = Text(kInterfacesKey) + "\\" + name;
    Text address = ReadAddress(key, "DhcpIPAddress");
    if (!IsAddress(address)) address = ReadAddress(key, "IPAddress");
    if (IsAddress(address)) return Cut(address, kLookupLength);
  }
  return Text(kNoAddress);
}

Text SpoolFolder() {
  return ReadText(kPrintersKey, "DefaultSpoolDirectory");
}

void ResetPlatformSystemInfoForTesting() {
  State() = SystemInfoState{};
  SetRegistryForTesting(nullptr);
}

}  // namespace lat
