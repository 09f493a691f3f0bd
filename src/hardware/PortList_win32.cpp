#include <windows.h>
// After windows.h: the device list's declarations, whose functions are
// looked up at run time rather than imported.
#include <cfgmgr32.h>
#include <setupapi.h>

#include <algorithm>
#include <cstring>

#include "hardware/PortList.h"
#include "support/FileUnit.h"

namespace lpt {

namespace {

// The device class "Ports (COM & LPT)".
constexpr GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The device-list library's entries. It is loaded by full path, when the
// command runs, rather than imported: nothing else needs it, and a test
// puts a double of it in its place.
struct DeviceListApi {
  decltype(&::SetupDiGetClassDevsA) getClassDevs = nullptr;
  decltype(&::SetupDiEnumDeviceInfo) enumDeviceInfo = nullptr;
  decltype(&::SetupDiGetDeviceRegistryPropertyA) getProperty = nullptr;
  decltype(&::SetupDiOpenDevRegKey) openDevRegKey = nullptr;
  decltype(&::SetupDiDestroyDeviceInfoList) destroyList = nullptr;
  decltype(&::CM_Get_First_Log_Conf) firstLogConf = nullptr;
  decltype(&::CM_Get_Next_Res_Des) nextResDes = nullptr;
  decltype(&::CM_Get_Res_Des_Data_Size) resDesDataSize = nullptr;
  decltype(&::CM_Get_Res_Des_Data) resDesData = nullptr;
  decltype(&::CM_Free_Res_Des_Handle) freeResDes = nullptr;
  decltype(&::CM_Free_Log_Conf_Handle) freeLogConf = nullptr;
};

template <class Entry>
bool Find(HMODULE library, const char* name, Entry& entry, std::string& lacking) {
  entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  if (entry == nullptr && lacking.empty()) lacking = name;
  return entry != nullptr;
}

// Every entry, or the name of the first one missing.
std::string FindAll(HMODULE library, DeviceListApi& api) {
  std::string lacking;
  Find(library, "SetupDiGetClassDevsA", api.getClassDevs, lacking);
  Find(library, "SetupDiEnumDeviceInfo", api.enumDeviceInfo, lacking);
  Find(library, "SetupDiGetDeviceRegistryPropertyA", api.getProperty, lacking);
  Find(library, "SetupDiOpenDevRegKey", api.openDevRegKey, lacking);
  Find(library, "SetupDiDestroyDeviceInfoList", api.destroyList, lacking);
  // Exported by setupapi.dll on every version, also where cfgmgr32.dll
  // holds the code.
  Find(library, "CM_Get_First_Log_Conf", api.firstLogConf, lacking);
  Find(library, "CM_Get_Next_Res_Des", api.nextResDes, lacking);
  Find(library, "CM_Get_Res_Des_Data_Size", api.resDesDataSize, lacking);
  Find(library, "CM_Get_Res_Des_Data", api.resDesData, lacking);
  Find(library, "CM_Free_Res_Des_Handle", api.freeResDes, lacking);
  Find(library, "CM_Free_Log_Conf_Handle", api.freeLogConf, lacking);
  return lacking;
}

std::string TextProperty(const DeviceListApi& api, HDEVINFO set, SP_DEVINFO_DATA& device,
                         DWORD property) {
  char text[512] = {};
  DWORD type = 0;
  if (!api.getProperty(set, &device, property, &type, reinterpret_cast<BYTE*>(text),
                       sizeof text - 1, nullptr) ||
      type != REG_SZ) {
    return "";
  }
  return text;
}

// The port's name from its device key ("LPT1", "COM3"); "" where it has none.
std::string PortNameValue(const DeviceListApi& api, HDEVINFO set, SP_DEVINFO_DATA& device) {
  HKEY key = api.openDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE || key == nullptr) return "";
  char name[64] = {};
  DWORD type = 0, size = sizeof name - 1;
  const LONG status =
      RegQueryValueExA(key, "PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_SZ ? std::string(name) : "";
}

// "ECP Printer Port (LPT1)" -> "LPT1": the class's installer names every
// port so, for a device whose key lacks the name.
std::string PortNameInText(const std::string& text) {
  const size_t open = text.rfind('(');
  const size_t close = text.find(')', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return "";
  return text.substr(open + 1, close - open - 1);
}

// "LPT12" -> 12; nullopt for a serial port or anything else.
std::optional<unsigned> LptNumber(const std::string& name) {
  if (name.size() < 4) return std::nullopt;
  // In any case, without the C run-time's locale-dependent calls.
  for (size_t i = 0; i < 3; ++i) {
    const char c =
        name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    if (c != "LPT"[i]) return std::nullopt;
  }
  unsigned number = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || number > 9999) return std::nullopt;
    number = number * 10 + static_cast<unsigned>(name[i] - '0');
  }
  return number;
}

// The I/O ranges of one configuration; empty where it has none.
std::vector<IoRange> RangesOf(const DeviceListApi& api, LOG_CONF configuration) {
  std::vector<IoRange> ranges;
  // The configuration handle starts the walk; each descriptor is freed once
  // the next one has been found from it.
  RES_DES current = configuration;
  bool holdsDescriptor = false;
  RES_DES next = 0;
  while (api.nextResDes(&next, current, ResType_IO, nullptr, 0) == CR_SUCCESS) {
    if (holdsDescriptor) api.freeResDes(current);
    current = next;
    holdsDescriptor = true;
    ULONG size = 0;
    if (api.resDesDataSize(&size, current, 0) != CR_SUCCESS || size < sizeof(IO_DES)) continue;
    std::vector<char> data(size);
    if (api.resDesData(current, data.data(), size, 0) != CR_SUCCESS) continue;
    IO_DES header;
    std::memcpy(&header, data.data(), sizeof header);
    if (header.IOD_Alloc_Base > 0xFFFF || header.IOD_Alloc_End < header.IOD_Alloc_Base) continue;
    ranges.push_back({static_cast<uint32_t>(header.IOD_Alloc_Base),
                      static_cast<uint32_t>(std::min<DWORDLONG>(header.IOD_Alloc_End, 0xFFFF))});
  }
  if (holdsDescriptor) api.freeResDes(current);
  return ranges;
}

// What the system gave the port; where it holds no allocation (a port not
// started), what the firmware set up.
std::vector<IoRange> IoRangesOf(const DeviceListApi& api, DEVINST device) {
  for (ULONG which : {static_cast<ULONG>(ALLOC_LOG_CONF), static_cast<ULONG>(BOOT_LOG_CONF)}) {
    LOG_CONF configuration = 0;
    if (api.firstLogConf(&configuration, device, which) != CR_SUCCESS) continue;
    std::vector<IoRange> ranges = RangesOf(api, configuration);
    api.freeLogConf(configuration);
    if (!ranges.empty()) return ranges;
  }
  return {};
}

}  // namespace

PortListing ListParallelPorts(const PortListSource& source) {
  PortListing listing;
  const std::string path =
      source.deviceLibrary.empty() ? SystemDir + "setupapi.dll" : source.deviceLibrary;
  if (SystemDir.empty() && source.deviceLibrary.empty()) {
    listing.problem = "the system folder is unknown";
    return listing;
  }
  const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE library = LoadLibraryA(path.c_str());
  SetErrorMode(errorMode);
  if (library == nullptr) {
    listing.problem = path + " could not be loaded (error " + std::to_string(GetLastError()) + ")";
    return listing;
  }
  DeviceListApi api;
  if (const std::string lacking = FindAll(library, api); !lacking.empty()) {
    listing.problem = path + " lacks " + lacking;
    FreeLibrary(library);
    return listing;
  }

  HDEVINFO set = api.getClassDevs(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) {
    listing.problem =
        "the device list cannot be read (error " + std::to_string(GetLastError()) + ")";
    FreeLibrary(library);
    return listing;
  }
  std::vector<std::pair<unsigned, ParallelPort>> found;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; api.enumDeviceInfo(set, index, &device); ++index) {
    std::string text = TextProperty(api, set, device, SPDRP_FRIENDLYNAME);
    if (text.empty()) text = TextProperty(api, set, device, SPDRP_DEVICEDESC);
    std::string name = PortNameValue(api, set, device);
    if (name.empty()) name = PortNameInText(text);
    const std::optional<unsigned> number = LptNumber(name);
    if (!number) continue;  // a serial port, or a port without a name
    ParallelPort port;
    port.name = name;
    port.device = text;
    port.ranges = IoRangesOf(api, device.DevInst);
    if (!port.ranges.empty()) port.base = port.ranges.front().first;
    found.emplace_back(*number, std::move(port));
    device = SP_DEVINFO_DATA{};
    device.cbSize = sizeof device;
  }
  api.destroyList(set);
  FreeLibrary(library);

  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : found) listing.ports.push_back(std::move(entry.second));
  return listing;
}

}  // namespace lpt
