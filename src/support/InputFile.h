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
  // Throws FileError: NotFound, PathNotFound, AccessDenied (a folder, or a
  // read-only file in ReadWrite mode), TooManyOpenFiles.
  InputFile(const std::string& path, OpenMode mode);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Reads up to count bytes; fewer only at the end of the file.
  size_t ReadUpTo(uint8_t* data, size_t count);

 private:
  std::string path_;
  // The system's descriptor or handle.
  intptr_t native_;
};

}  // namespace lpt
