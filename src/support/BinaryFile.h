#pragma once
// Whole-file reads and writes with the run-time file errors of the window's
// commands. Writes go to a temporary file in the same folder that is renamed
// over the target only when complete, so a failed write never leaves a
// truncated file under the target's name.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lpt {

enum class OpenMode { ReadOnly, ReadWrite };

// Every read refuses a name that is not a regular file (FileError NotAFile:
// a folder, a named pipe, a device) before reading from it, so a pipe with
// no writer or an endless device never holds a command up.

// Exactly count bytes from the start of the file (more may follow). Opening
// in ReadWrite mode needs write access too, as the window's file mode does.
// Throws FileError: NotFound, PathNotFound, AccessDenied, NotAFile,
// TooManyOpenFiles, ReadBeyondEnd.
std::vector<uint8_t> ReadFileBytes(const std::string& path, size_t count,
                                   OpenMode mode = OpenMode::ReadOnly);

// The first bytes of a file, at most limit of them, and the whole file's
// size: enough to judge an input of any size without reading it all.
struct FileStart {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;  // at least bytes.size()
  // False for a stream (standard input): past the bytes read, nothing is
  // known, and size is their count.
  bool sizeKnown = true;
};
// "is 600 bytes", or for a stream read to its limit "is more than 512 bytes".
std::string SizeText(const FileStart& start);
FileStart ReadFileStart(const std::string& path, size_t limit, OpenMode mode = OpenMode::ReadOnly);

// The whole file; one larger than limit throws UsageError naming its size
// and the limit, having read no more than the limit.
inline constexpr size_t kWholeFileLimitBytes = 1 << 20;
std::vector<uint8_t> ReadWholeFile(const std::string& path, OpenMode mode = OpenMode::ReadOnly,
                                   size_t limit = kWholeFileLimitBytes);

// Throws FileError when WriteFileAtomically would refuse the existing name
// at path or be refused at the start: AccessDenied for a read-only file or a
// folder in which no file can be created (a temporary file is created there
// and removed again), NotAFile for a folder or (on Linux) a device, pipe or
// socket, which a rename would replace, PathNotFound for a missing folder. A
// missing file passes. For checking an output before the work that
// produces it.
void CheckWritableTarget(const std::string& path);

// Throws FileError: PathNotFound, AccessDenied, NotAFile, DiskFull,
// TooManyOpenFiles.
void WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size);
inline void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileAtomically(path, bytes.data(), bytes.size());
}

// WriteFileAtomically in pieces, for output too large to hold: the pieces go
// to a temporary file beside the target, which Commit() renames over it. A
// writer dropped without Commit() removes its temporary file and leaves the
// target as it was. ReadBack() serves a writer that assembles its output at
// the end: it reads the pieces back from the temporary file instead.
class AtomicFileWriter {
 public:
  // Throws FileError as WriteFileAtomically.
  explicit AtomicFileWriter(const std::string& path);
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter();

  // Throws FileError: DiskFull, IoError.
  void Write(const uint8_t* data, size_t size);
  // Throws FileError as WriteFileAtomically; the temporary file is gone
  // either way.
  void Commit();
  // Ends the writing and hands what was written to take, in pieces; the
  // temporary file is removed when the writer is dropped. Throws FileError.
  void ReadBack(const std::function<void(const uint8_t* data, size_t size)>& take);

 private:
  void CloseTemporary();

  std::string path_, temp_;
  intptr_t native_;  // the temporary file's descriptor or handle
  bool open_ = false, done_ = false;
};

}  // namespace lpt
