#pragma once
// A claim on one file for a whole run, so that two runs of the programs
// never use the file at the same time. Linux: an advisory lock (flock) on
// the file itself, which survives the file being replaced by rename (the
// claim follows the name, see TryLock). Windows: a lock file beside it,
// "FILE.lock", opened without sharing and deleted when closed, because an
// open handle on the file itself would stop it from being replaced. Either
// way a process that ends, however it ends, gives the claim back.
#include <cstdint>
#include <string>

namespace lpt {

enum class LockOutcome {
  Held,        // this object holds the file
  InUse,       // another holder has it
  Unlockable,  // it cannot be claimed here (missing, unreadable or no
               // regular file; on Windows a folder where no file can be
               // created)
};

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Claims path without waiting; gives up a claim held before.
  LockOutcome TryLock(const std::string& path);
  void Release();
  bool held() const { return native_ != kNone; }

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t native_ = kNone;  // a descriptor on Linux, a handle on Windows
};

}  // namespace lpt
