#include "support/RunErrors.h"

#include <utility>

namespace lpt {

namespace {

constexpr const char* kRangeCheckText = "Range check error";

std::string FileErrorMessage(FileErrorKind kind, const std::string& fileName,
                             const std::string& what) {
  if (kind == FileErrorKind::NotAFile && !what.empty()) {
    return fileName + " is " + what + ", not a file";
  }
  std::string message = FileErrorText(kind);
  if (!fileName.empty()) message += ": " + fileName;
  return message;
}

}  // namespace

const char* FileErrorText(FileErrorKind kind) {
  switch (kind) {
    case FileErrorKind::NotFound:
      return "File not found";
    case FileErrorKind::PathNotFound:
      return "Path not found";
    case FileErrorKind::AccessDenied:
      return "File access denied";
    case FileErrorKind::NotAFile:
      return "Not a file";
    case FileErrorKind::TooManyOpenFiles:
      return "Too many open files";
    case FileErrorKind::ReadBeyondEnd:
      return "Read beyond end of file";
    case FileErrorKind::DiskFull:
      return "Disk full";
    case FileErrorKind::IoError:
      break;
  }
  return "I/O error";
}

FileError::FileError(FileErrorKind kind, std::string fileName, const std::string& what)
    : std::runtime_error(FileErrorMessage(kind, fileName, what)),
      kind_(kind),
      fileName_(std::move(fileName)) {}

RangeError::RangeError() : std::runtime_error(kRangeCheckText) {}

RangeError::RangeError(const std::string& detail)
    : std::runtime_error(detail.empty() ? std::string(kRangeCheckText)
                                        : std::string(kRangeCheckText) + ": " + detail) {}

}  // namespace lpt
