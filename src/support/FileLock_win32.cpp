#include <windows.h>

#include "support/FileLock.h"

namespace lpt {

LockOutcome FileLock::TryLock(const std::string& path) {
  Release();
  const std::string lockName = path + ".lock";
  // No sharing: a second open, from any process, is a sharing violation
  // until this handle is closed, and closing it deletes the file.
  const HANDLE handle =
      CreateFileA(lockName.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    native_ = reinterpret_cast<intptr_t>(handle);
    return LockOutcome::Held;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION) return LockOutcome::InUse;
  // Denied while the lock file exists: its holder is closing it right now.
  // Denied without one: the folder cannot be written.
  if (error == ERROR_ACCESS_DENIED &&
      GetFileAttributesA(lockName.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return LockOutcome::InUse;
  }
  return LockOutcome::Unlockable;
}

void FileLock::Release() {
  if (native_ == kNone) return;
  CloseHandle(reinterpret_cast<HANDLE>(native_));
  native_ = kNone;
}

}  // namespace lpt
