#include <windows.h>

#include <algorithm>
#include <string>

#include "support/BinaryFile.h"
#include "support/InputFile.h"
#include "support/RunErrors.h"

namespace lpt {

namespace {

constexpr int kTempNameAttempts = 100;
// ReadFile and WriteFile move at most a DWORD at a time.
constexpr size_t kMaxChunkBytes = 1u << 30;

FileErrorKind KindOfError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return FileErrorKind::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
      return FileErrorKind::PathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileErrorKind::AccessDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileErrorKind::TooManyOpenFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileErrorKind::DiskFull;
    default:
      return FileErrorKind::IoError;
  }
}

[[noreturn]] void ThrowLastError(const std::string& path) {
  throw FileError(KindOfError(GetLastError()), path);
}

// Closes the handle on every way out.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  BOOL Close() {
    const BOOL result = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return result;
  }
  // Hands the open handle over to its next owner.
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

[[noreturn]] void ThrowFolder(const std::string& path) {
  throw FileError(FileErrorKind::NotAFile, path, "a folder");
}

// A folder is named as one, not as the access denied that opening it gives.
// The read-only attribute stops a write even where the system would let it
// through (Wine running as root): ask for it before writing.
void RejectFolderOrReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) ThrowFolder(path);
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    throw FileError(FileErrorKind::AccessDenied, path);
  }
}

// A handle that is no disk file: a device such as NUL or CON, or a pipe.
void RejectNonDisk(HANDLE handle, const std::string& path) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return;
    case FILE_TYPE_CHAR:
      throw FileError(FileErrorKind::NotAFile, path, "a character device");
    case FILE_TYPE_PIPE:
      throw FileError(FileErrorKind::NotAFile, path, "a pipe");
    default:
      throw FileError(FileErrorKind::NotAFile, path, "not a disk file");
  }
}

std::string TempNameFor(const std::string& path, int attempt) {
  return path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount()) + "-" + std::to_string(attempt);
}

HANDLE CreateTempBeside(const std::string& path, std::string& tempName) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    tempName = TempNameFor(path, attempt);
    const HANDLE handle = CreateFileA(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    throw FileError(KindOfError(error), path);
  }
  throw FileError(FileErrorKind::IoError, path);
}

void WriteAll(HANDLE file, const std::string& path, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const DWORD want = static_cast<DWORD>(std::min(size - done, kMaxChunkBytes));
    DWORD put = 0;
    if (!WriteFile(file, data + done, want, &put, nullptr)) ThrowLastError(path);
    // A write that takes nothing has run out of room.
    if (put == 0) throw FileError(FileErrorKind::DiskFull, path);
    done += put;
  }
}

}  // namespace

InputFile::InputFile(const std::string& path, OpenMode mode) : path_(path), native_(0) {
  if (path.empty()) throw FileError(FileErrorKind::PathNotFound, path);
  if (mode == OpenMode::ReadWrite) RejectFolderOrReadOnly(path);
  const DWORD access = GENERIC_READ | (mode == OpenMode::ReadWrite ? GENERIC_WRITE : 0);
  // A folder cannot be opened without backup semantics, and a read-only
  // file cannot be opened for writing: both come back as access denied.
  const HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && IsFolder(path)) ThrowFolder(path);
    throw FileError(KindOfError(error), path);
  }
  Handle file(handle);
  RejectNonDisk(handle, path);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) ThrowLastError(path);
  size_ = static_cast<uint64_t>(size.QuadPart);
  native_ = reinterpret_cast<intptr_t>(file.Release());
}

InputFile::~InputFile() {
  CloseHandle(reinterpret_cast<HANDLE>(native_));
}

size_t InputFile::ReadUpTo(uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxChunkBytes));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(native_), data + done, want, &got, nullptr)) {
      ThrowLastError(path_);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void CheckWritableTarget(const std::string& path) {
  RejectFolderOrReadOnly(path);
  // The write creates its temporary file beside the target: try that now,
  // which finds a folder that cannot be written.
  std::string tempName;
  CloseHandle(CreateTempBeside(path, tempName));
  DeleteFileA(tempName.c_str());
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path), native_(0) {
  if (path.empty()) throw FileError(FileErrorKind::PathNotFound, path);
  RejectFolderOrReadOnly(path);
  native_ = reinterpret_cast<intptr_t>(CreateTempBeside(path, temp_));
  open_ = true;
}

AtomicFileWriter::~AtomicFileWriter() {
  if (open_) CloseHandle(reinterpret_cast<HANDLE>(native_));
  if (!done_) DeleteFileA(temp_.c_str());
}

void AtomicFileWriter::Write(const uint8_t* data, size_t size) {
  WriteAll(reinterpret_cast<HANDLE>(native_), path_, data, size);
}

void AtomicFileWriter::CloseTemporary() {
  if (!open_) return;
  open_ = false;
  if (!CloseHandle(reinterpret_cast<HANDLE>(native_))) ThrowLastError(path_);
}

void AtomicFileWriter::Commit() {
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(native_))) ThrowLastError(path_);
  CloseTemporary();
  if (!MoveFileExA(temp_.c_str(), path_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ThrowLastError(path_);
  }
  done_ = true;
}

void WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size) {
  AtomicFileWriter file(path);
  file.Write(data, size);
  file.Commit();
}

}  // namespace lpt
