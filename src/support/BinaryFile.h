#pragma once
// Whole-file reads and writes with the run-time file errors of the window's
// commands. Writes go to a temporary file in the same folder that is renamed
// over the target only when complete, so a failed write never leaves a
// truncated file under the target's name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lpt {

enum class OpenMode { ReadOnly, ReadWrite };

// Exactly count bytes from the start of the file (more may follow). Opening
// in ReadWrite mode needs write access too, as the window's file mode does.
// Throws FileError: NotFound, PathNotFound, AccessDenied, TooManyOpenFiles,
// ReadBeyondEnd.
std::vector<uint8_t> ReadFileBytes(const std::string& path, size_t count,
                                   OpenMode mode = OpenMode::ReadOnly);
std::vector<uint8_t> ReadWholeFile(const std::string& path, OpenMode mode = OpenMode::ReadOnly);

// Throws FileError when WriteFileAtomically would be refused at the start:
// AccessDenied for a read-only file (on Linux also a folder) or a folder in
// which no file can be created (a temporary file is created there and
// removed again), PathNotFound for a missing folder. For checking an output
// before the work that produces it.
void CheckWritableTarget(const std::string& path);

// Throws FileError: PathNotFound, AccessDenied, DiskFull, TooManyOpenFiles.
void WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size);
inline void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace lpt
