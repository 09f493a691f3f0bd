/* A stand-in for the port-driver library ntport.dll: it opens nothing, it
 * only records. Every call of an entry, and the library being loaded and
 * freed, appends one line to the file named by NTPORT_DOUBLE_LOG:
 *   attach / EnablePorts 0x378 0x37A / DisablePorts 0x378 0x37A /
 *   detach (freed) or detach (process exit)
 * Built with NTPORT_DOUBLE_WITHOUT_DISABLE it lacks the DisablePorts entry. */
#include <stdio.h>
#include <windows.h>

static void LogLine(const char* text, unsigned long first, unsigned long last, int withPorts) {
  char path[MAX_PATH];
  DWORD length = GetEnvironmentVariableA("NTPORT_DOUBLE_LOG", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  FILE* log = fopen(path, "a");
  if (log == NULL) return;
  if (withPorts) {
    fprintf(log, "%s 0x%lX 0x%lX\n", text, first, last);
  } else {
    fprintf(log, "%s\n", text);
  }
  fclose(log);
}

__declspec(dllexport) void __stdcall EnablePorts(unsigned long first, unsigned long last) {
  LogLine("EnablePorts", first, last, 1);
}

#ifndef NTPORT_DOUBLE_WITHOUT_DISABLE
__declspec(dllexport) void __stdcall DisablePorts(unsigned long first, unsigned long last) {
  LogLine("DisablePorts", first, last, 1);
}
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  if (reason == DLL_PROCESS_ATTACH) LogLine("attach", 0, 0, 0);
  /* Windows passes no reserved pointer when FreeLibrary unloads the library,
   * and one when the whole process is ending. */
  if (reason == DLL_PROCESS_DETACH) {
    LogLine(reserved == NULL ? "detach (freed)" : "detach (process exit)", 0, 0, 0);
  }
  return TRUE;
}
