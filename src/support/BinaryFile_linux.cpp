#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "support/BinaryFile.h"
#include "support/InputFile.h"
#include "support/RunErrors.h"

namespace lpt {

namespace {

// A file whose mode grants nobody write access is read-only, as the
// read-only attribute is on Windows, where it stops administrators too.
constexpr mode_t kAnyWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kNewFileMode = 0666;
constexpr int kTempNameAttempts = 100;

std::string FolderOf(const std::string& path) {
  const size_t last = path.rfind('/');
  if (last == std::string::npos) return ".";
  if (last == 0) return "/";
  return path.substr(0, last);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The kind of a failed open or rename, in the terms of the window's file
// errors.
FileErrorKind KindOfOpenError(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      // Missing file or missing folder: only the folder can tell.
      return IsFolder(FolderOf(path)) ? FileErrorKind::NotFound : FileErrorKind::PathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return FileErrorKind::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return FileErrorKind::AccessDenied;
    case EMFILE:
    case ENFILE:
      return FileErrorKind::TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileErrorKind::DiskFull;
    default:
      return FileErrorKind::IoError;
  }
}

// What a name that is no regular file is, in a person's words; empty for a
// regular file.
std::string NonRegularWhat(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

void RejectNonRegular(mode_t mode, const std::string& path) {
  const std::string what = NonRegularWhat(mode);
  if (!what.empty()) throw FileError(FileErrorKind::NotAFile, path, what);
}

FileErrorKind KindOfWriteError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileErrorKind::DiskFull;
    default:
      return FileErrorKind::IoError;
  }
}

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the result, which matters after writing.
  int Close() {
    const int result = close(fd_);
    fd_ = -1;
    return result;
  }
  // Hands the open descriptor over to its next owner.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string TempNameFor(const std::string& path, int attempt) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(now.tv_nsec) + "-" +
         std::to_string(attempt);
}

// Creates a new temporary file beside path; returns its descriptor and name.
int CreateTempBeside(const std::string& path, std::string& tempName) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    tempName = TempNameFor(path, attempt);
    const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) return fd;
    if (errno == EEXIST || errno == EINTR) continue;
    throw FileError(KindOfOpenError(errno, path), path);
  }
  throw FileError(FileErrorKind::IoError, path);
}

void WriteAll(int fd, const std::string& path, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t put = write(fd, data + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw FileError(KindOfWriteError(errno), path);
    }
    // A write that takes nothing has run out of room.
    if (put == 0) throw FileError(FileErrorKind::DiskFull, path);
    done += static_cast<size_t>(put);
  }
}

// The mode of an existing target, none for a new one. A read-only file is
// refused, as it is on Windows; so is anything but a regular file, which the
// rename would replace (a device node, for a program run as root).
std::optional<mode_t> ExistingTargetMode(const std::string& path) {
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) return std::nullopt;
  RejectNonRegular(target.st_mode, path);
  if ((target.st_mode & kAnyWriteBits) == 0) throw FileError(FileErrorKind::AccessDenied, path);
  return target.st_mode & 07777;
}

}  // namespace

InputFile::InputFile(const std::string& path, OpenMode mode) : path_(path), native_(-1) {
  if (path.empty()) throw FileError(FileErrorKind::PathNotFound, path);
  // Looked at before opening: opening a named pipe waits for a writer, and
  // opening a device may do something to it.
  struct stat named {};
  if (stat(path.c_str(), &named) == 0) RejectNonRegular(named.st_mode, path);
  // Non-blocking, in case the name was swapped for a pipe since.
  const int flags = (mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
  int fd;
  do {
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError(KindOfOpenError(errno, path), path);
  Descriptor file(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) throw FileError(FileErrorKind::IoError, path);
  RejectNonRegular(info.st_mode, path);
  if (mode == OpenMode::ReadWrite && (info.st_mode & kAnyWriteBits) == 0) {
    throw FileError(FileErrorKind::AccessDenied, path);
  }
  size_ = static_cast<uint64_t>(info.st_size);
  native_ = file.Release();
}

InputFile::~InputFile() {
  close(static_cast<int>(native_));
}

size_t InputFile::ReadUpTo(uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = read(static_cast<int>(native_), data + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileErrorKind::IoError, path_);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void CheckWritableTarget(const std::string& path) {
  ExistingTargetMode(path);
  // The write creates its temporary file beside the target: try that now,
  // which finds a folder that cannot be written.
  std::string tempName;
  Descriptor probe(CreateTempBeside(path, tempName));
  probe.Close();
  unlink(tempName.c_str());
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path), native_(-1) {
  if (path.empty()) throw FileError(FileErrorKind::PathNotFound, path);
  // An existing target keeps its mode.
  const std::optional<mode_t> keepMode = ExistingTargetMode(path);
  Descriptor file(CreateTempBeside(path, temp_));
  if (keepMode && fchmod(file.get(), *keepMode) != 0) {
    const int error = errno;
    file.Close();
    unlink(temp_.c_str());
    throw FileError(KindOfOpenError(error, path), path);
  }
  native_ = file.Release();
  open_ = true;
}

AtomicFileWriter::~AtomicFileWriter() {
  if (open_) close(static_cast<int>(native_));
  if (!done_) unlink(temp_.c_str());
}

void AtomicFileWriter::Write(const uint8_t* data, size_t size) {
  WriteAll(static_cast<int>(native_), path_, data, size);
}

void AtomicFileWriter::CloseTemporary() {
  if (!open_) return;
  open_ = false;
  if (close(static_cast<int>(native_)) != 0) throw FileError(KindOfWriteError(errno), path_);
}

void AtomicFileWriter::Commit() {
  if (fsync(static_cast<int>(native_)) != 0) throw FileError(KindOfWriteError(errno), path_);
  CloseTemporary();
  if (rename(temp_.c_str(), path_.c_str()) != 0) {
    throw FileError(KindOfOpenError(errno, path_), path_);
  }
  done_ = true;
  // Make the new name durable too; the data is already in place, so a
  // folder that cannot be synced is not a failed write.
  const int folder = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
}

void WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size) {
  AtomicFileWriter file(path);
  file.Write(data, size);
  file.Commit();
}

}  // namespace lpt
