#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/FileLock.h"

namespace lpt {

namespace {

// A holder that stores the file replaces it by rename, so the file it had
// locked loses its name; a claim must be on the file that holds the name.
constexpr int kNameChecks = 10;

bool StillNamed(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

LockOutcome FileLock::TryLock(const std::string& path) {
  Release();
  for (int check = 0; check < kNameChecks; ++check) {
    // Non-blocking: opening a named pipe would wait for a writer. Anything
    // but a regular file is no image to claim; its reader refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return LockOutcome::Unlockable;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      close(fd);
      return LockOutcome::Unlockable;
    }
    // flock, not fcntl: a POSIX record lock would go as soon as this
    // process closed any other descriptor of the file, as reading it does.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      return error == EWOULDBLOCK ? LockOutcome::InUse : LockOutcome::Unlockable;
    }
    if (StillNamed(fd, path)) {
      native_ = fd;
      return LockOutcome::Held;
    }
    close(fd);
  }
  // The name keeps changing under us: someone is storing it right now.
  return LockOutcome::InUse;
}

void FileLock::Release() {
  if (native_ == kNone) return;
  close(static_cast<int>(native_));  // closing the last descriptor unlocks
  native_ = kNone;
}

}  // namespace lpt
