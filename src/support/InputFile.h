#pragma once
// A file opened for reading, with the run-time file errors of the window's
// commands. Each platform supplies the open, read and close; the whole-file
// reads on top of it are shared.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/BinaryFile.h"

namespace lpt {

class InputFile {
 public:
  // Throws FileError: NotFound, PathNotFound, AccessDenied (a read-only file
  // in ReadWrite mode), NotAFile (a folder, pipe or device: refused before
  // anything could block on it), TooManyOpenFiles.
  InputFile(const std::string& path, OpenMode mode);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Reads up to count bytes; fewer only at the end of the file.
  size_t ReadUpTo(uint8_t* data, size_t count);
  // The size the system gives for the file when it was opened.
  uint64_t Size() const { return size_; }

 private:
  std::string path_;
  uint64_t size_ = 0;
  // The system's descriptor or handle.
  intptr_t native_;
};

}  // namespace lpt
