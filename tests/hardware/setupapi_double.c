/* A stand-in for setupapi.dll's device list, for the ports listing. The
 * class "Ports (COM & LPT)" holds, in this order:
 *   0 "Communications Port (COM1)", PortName COM1, I/O 0x3F8-0x3FF
 *   1 "PCI ECP Parallel Port (LPT3)", no device key (the name only in the
 *     text), nothing allocated, the firmware's 0xD010-0xD017, 0xD000-0xD003
 *   2 "ECP Printer Port (LPT1)", PortName LPT1, 0x378-0x37F, 0x778-0x77A
 *   3 "Printer Port (LPT2)", PortName LPT2, no resources at all
 * Any other class is empty. Each handle it gives out is counted; the count
 * of those not given back is in the file named by SETUPAPI_DOUBLE_LOG,
 * written when the library is freed ("handles left: 0"). */
#define _SETUPAPI_
#define CMAPI
#include <windows.h>

/* After windows.h, which they need; defining their functions here. */
#include <cfgmgr32.h>
#include <setupapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct Range {
  DWORDLONG first, last;
};

struct Device {
  const char* text;
  const char* portName; /* NULL: no device key */
  struct Range allocated[2];
  struct Range boot[2];
};

static const struct Device devices[] = {
    {"Communications Port (COM1)", "COM1", {{0x3F8, 0x3FF}}, {{0}}},
    {"PCI ECP Parallel Port (LPT3)", NULL, {{0}}, {{0xD010, 0xD017}, {0xD000, 0xD003}}},
    {"ECP Printer Port (LPT1)", "LPT1", {{0x378, 0x37F}, {0x778, 0x77A}}, {{0}}},
    {"Printer Port (LPT2)", "LPT2", {{0}}, {{0}}},
};
#define DEVICE_COUNT (sizeof devices / sizeof devices[0])

static const GUID portsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

static long handlesOut = 0;

/* A configuration or a resource descriptor: which device, which of its two
 * lists, and (for a descriptor) which range. */
struct Handle {
  int device;
  int boot;
  int range; /* -1: the configuration itself */
};

static DWORD_PTR NewHandle(int device, int boot, int range) {
  struct Handle* handle = malloc(sizeof *handle);
  handle->device = device;
  handle->boot = boot;
  handle->range = range;
  ++handlesOut;
  return (DWORD_PTR)handle;
}

static void FreeHandle(DWORD_PTR handle) {
  free((struct Handle*)handle);
  --handlesOut;
}

static const struct Range* RangeOf(const struct Handle* handle) {
  const struct Device* device = &devices[handle->device];
  return handle->boot ? &device->boot[handle->range] : &device->allocated[handle->range];
}

/* Set handles stand for a whole class list: 1 the ports, 2 an empty class. */
__declspec(dllexport) HDEVINFO WINAPI
    SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent, DWORD flags) {
  (void)enumerator;
  (void)parent;
  (void)flags;
  ++handlesOut;
  return (HDEVINFO)(classGuid != NULL && memcmp(classGuid, &portsClass, sizeof portsClass) == 0
                        ? 1
                        : 2);
}

__declspec(dllexport) BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  (void)set;
  --handlesOut;
  return TRUE;
}

__declspec(dllexport) BOOL WINAPI
    SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) {
  if ((DWORD_PTR)set != 1 || index >= DEVICE_COUNT || data->cbSize != sizeof *data) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  data->ClassGuid = portsClass;
  data->DevInst = index + 100;
  return TRUE;
}

__declspec(dllexport) BOOL WINAPI
    SetupDiGetDeviceRegistryPropertyA(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property,
                                      PDWORD type, PBYTE buffer, DWORD size, PDWORD required) {
  (void)set;
  const char* text = devices[data->DevInst - 100].text;
  const DWORD length = (DWORD)strlen(text) + 1;
  if (required != NULL) *required = length;
  if (property != SPDRP_FRIENDLYNAME) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (size < length) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (type != NULL) *type = REG_SZ;
  memcpy(buffer, text, length);
  return TRUE;
}

/* A real key under the test's own part of the registry, holding PortName. */
__declspec(dllexport) HKEY WINAPI
    SetupDiOpenDevRegKey(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD scope, DWORD profile,
                         DWORD keyType, REGSAM access) {
  (void)set;
  (void)scope;
  (void)profile;
  (void)keyType;
  (void)access;
  const struct Device* device = &devices[data->DevInst - 100];
  if (device->portName == NULL) return INVALID_HANDLE_VALUE;
  char path[128];
  snprintf(path, sizeof path, "Software\\lpt-eeprom-tests\\setupapi-double\\%lu",
           (unsigned long)GetCurrentProcessId());
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, NULL, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, NULL,
                      &key, NULL) != ERROR_SUCCESS) {
    return INVALID_HANDLE_VALUE;
  }
  RegSetValueExA(key, "PortName", 0, REG_SZ, (const BYTE*)device->portName,
                 (DWORD)strlen(device->portName) + 1);
  return key;
}

__declspec(dllexport) CONFIGRET WINAPI
    CM_Get_First_Log_Conf(PLOG_CONF configuration, DEVINST instance, ULONG flags) {
  const int device = (int)instance - 100;
  if (device < 0 || device >= (int)DEVICE_COUNT) return CR_INVALID_DEVNODE;
  const int boot = flags == BOOT_LOG_CONF;
  if (flags != ALLOC_LOG_CONF && !boot) return CR_INVALID_FLAG;
  const struct Range* first = boot ? &devices[device].boot[0] : &devices[device].allocated[0];
  if (first->first == 0) return CR_NO_MORE_LOG_CONF;
  *configuration = NewHandle(device, boot, -1);
  return CR_SUCCESS;
}

__declspec(dllexport) CONFIGRET WINAPI
    CM_Get_Next_Res_Des(PRES_DES next, RES_DES current, RESOURCEID forResource,
                        PRESOURCEID resource, ULONG flags) {
  (void)flags;
  const struct Handle* handle = (const struct Handle*)current;
  if (forResource != ResType_IO) return CR_NO_MORE_RES_DES;
  const int range = handle->range + 1;
  if (range >= 2) return CR_NO_MORE_RES_DES;
  struct Handle probe = {handle->device, handle->boot, range};
  if (RangeOf(&probe)->first == 0) return CR_NO_MORE_RES_DES;
  *next = NewHandle(handle->device, handle->boot, range);
  if (resource != NULL) *resource = ResType_IO;
  return CR_SUCCESS;
}

__declspec(dllexport) CONFIGRET WINAPI
    CM_Get_Res_Des_Data_Size(PULONG size, RES_DES descriptor, ULONG flags) {
  (void)descriptor;
  (void)flags;
  *size = sizeof(IO_RESOURCE);
  return CR_SUCCESS;
}

__declspec(dllexport) CONFIGRET WINAPI
    CM_Get_Res_Des_Data(RES_DES descriptor, PVOID buffer, ULONG size, ULONG flags) {
  (void)flags;
  if (size < sizeof(IO_RESOURCE)) return CR_BUFFER_SMALL;
  const struct Range* range = RangeOf((const struct Handle*)descriptor);
  IO_RESOURCE resource;
  memset(&resource, 0, sizeof resource);
  resource.IO_Header.IOD_Count = 0;
  resource.IO_Header.IOD_Type = sizeof(IO_RANGE); /* what the system writes there */
  resource.IO_Header.IOD_DesFlags = fIOD_IO;
  resource.IO_Header.IOD_Alloc_Base = range->first;
  resource.IO_Header.IOD_Alloc_End = range->last;
  memcpy(buffer, &resource, sizeof resource);
  return CR_SUCCESS;
}

__declspec(dllexport) CONFIGRET WINAPI CM_Free_Res_Des_Handle(RES_DES descriptor) {
  FreeHandle(descriptor);
  return CR_SUCCESS;
}

__declspec(dllexport) CONFIGRET WINAPI CM_Free_Log_Conf_Handle(LOG_CONF configuration) {
  FreeHandle(configuration);
  return CR_SUCCESS;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_DETACH) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("SETUPAPI_DOUBLE_LOG", path, sizeof path);
    if (length == 0 || length >= sizeof path) return TRUE;
    FILE* log = fopen(path, "a");
    if (log == NULL) return TRUE;
    fprintf(log, "handles left: %ld\n", handlesOut);
    fclose(log);
  }
  return TRUE;
}
