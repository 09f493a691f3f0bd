#pragma once
// The run-time failures that a command can raise and that each front end
// reports in one place: file errors (with the file's name) and range checks.
#include <stdexcept>
#include <string>

namespace lpt {

enum class FileErrorKind {
  NotFound,      // "File not found"
  PathNotFound,  // "Path not found": a folder of the path is missing or the name is invalid
  AccessDenied,  // "File access denied"
  NotAFile,      // a folder, pipe or device where a file belongs: "dumps is a folder, not a file"
  TooManyOpenFiles,  // "Too many open files"
  ReadBeyondEnd,     // "Read beyond end of file": fewer bytes than a read asks for
  DiskFull,          // "Disk full": a write that could not be completed
  IoError,           // "I/O error": any other failure the system reports
};

// The text a person sees for each kind, without the file name.
const char* FileErrorText(FileErrorKind kind);

// The message is the kind's text and the file's name: "File not found: x.bin".
// NotAFile says instead what the name is: what ("a folder", "a named pipe
// (FIFO)") completes "x.bin is ..., not a file".
class FileError : public std::runtime_error {
 public:
  FileError(FileErrorKind kind, std::string fileName, const std::string& what = "");
  FileErrorKind kind() const { return kind_; }
  const std::string& fileName() const { return fileName_; }

 private:
  FileErrorKind kind_;
  std::string fileName_;
};

// "Range check error": a value outside the range that an operation accepts.
// The optional detail says which value and which limit.
class RangeError : public std::runtime_error {
 public:
  RangeError();
  explicit RangeError(const std::string& detail);
};

// Bad input from outside (an option, an environment value, a file given on
// the command line): front ends print its message on one line, exit code 3.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lpt
