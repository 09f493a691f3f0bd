#include "support/BinaryFile.h"

#include <algorithm>
#include <utility>

#include "support/InputFile.h"
#include "support/RunErrors.h"

namespace lpt {

std::vector<uint8_t> ReadFileBytes(const std::string& path, size_t count, OpenMode mode) {
  InputFile file(path, mode);
  std::vector<uint8_t> bytes(count);
  if (file.ReadUpTo(bytes.data(), count) < count) {
    throw FileError(FileErrorKind::ReadBeyondEnd, path);
  }
  return bytes;
}

FileStart ReadFileStart(const std::string& path, size_t limit, OpenMode mode) {
  InputFile file(path, mode);
  // A file may hold more than its stated size (the system's own files say
  // 0), so the read goes to the limit, not to the size.
  FileStart start;
  start.bytes.resize(limit);
  start.bytes.resize(file.ReadUpTo(start.bytes.data(), limit));
  start.size = std::max<uint64_t>(file.Size(), start.bytes.size());
  return start;
}

std::string SizeText(const FileStart& start) {
  if (start.sizeKnown || start.bytes.empty()) return "is " + std::to_string(start.size) + " bytes";
  return "is more than " + std::to_string(start.bytes.size() - 1) + " bytes";
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, OpenMode mode, size_t limit) {
  // One byte past the limit tells a file of exactly the limit from a longer one.
  FileStart start = ReadFileStart(path, limit + 1, mode);
  if (start.size > limit) {
    throw UsageError(path + " is " + std::to_string(start.size) + " bytes, more than the " +
                     std::to_string(limit) + " bytes read here");
  }
  return std::move(start.bytes);
}

void AtomicFileWriter::ReadBack(const std::function<void(const uint8_t*, size_t)>& take) {
  constexpr size_t kPieceBytes = 64 * 1024;
  CloseTemporary();
  InputFile file(temp_, OpenMode::ReadOnly);
  std::vector<uint8_t> piece(kPieceBytes);
  while (const size_t got = file.ReadUpTo(piece.data(), piece.size())) take(piece.data(), got);
}

}  // namespace lpt
