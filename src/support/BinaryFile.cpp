#include "support/BinaryFile.h"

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

std::vector<uint8_t> ReadWholeFile(const std::string& path, OpenMode mode) {
  InputFile file(path, mode);
  std::vector<uint8_t> bytes;
  constexpr size_t kChunkBytes = 64 * 1024;
  for (;;) {
    const size_t before = bytes.size();
    bytes.resize(before + kChunkBytes);
    const size_t got = file.ReadUpTo(bytes.data() + before, kChunkBytes);
    bytes.resize(before + got);
    if (got < kChunkBytes) return bytes;
  }
}

}  // namespace lpt
