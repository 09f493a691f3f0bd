#include "cli/StandardStreams.h"

#include <cerrno>
#include <cstdio>

#include "cli/Interrupt.h"
#include "cli/Terminal.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

constexpr const char* kStandardStream = "-";
bool inputTaken = false;

}  // namespace

bool IsStandardStream(const std::string& path) {
  return path == kStandardStream;
}

std::string InputName(const std::string& path) {
  return IsStandardStream(path) ? "standard input" : path;
}

std::string OutputName(const std::string& path) {
  return IsStandardStream(path) ? "standard output" : path;
}

FileStart ReadStandardInput(size_t limit) {
  if (inputTaken) throw UsageError("standard input (-) can be read once, not for two files");
  if (StdinIsTerminal()) {
    throw UsageError(
        "standard input (-) is the terminal; pipe or redirect the file into it, such as "
        "'-i - < chip.bin'");
  }
  inputTaken = true;
  UseBinaryStandardStreams();
  FileStart start;
  start.sizeKnown = false;
  start.bytes.resize(limit);
  size_t done = 0;
  // Ctrl-C ends a wait for a writer that never comes.
  InterruptsBreakWaits(true);
  while (done < limit && !std::feof(stdin)) {
    done += std::fread(start.bytes.data() + done, 1, limit - done, stdin);
    if (!std::ferror(stdin)) continue;
    const bool interrupted = errno == EINTR;
    std::clearerr(stdin);
    if (!interrupted) {
      InterruptsBreakWaits(false);
      throw FileError(FileErrorKind::IoError, "standard input");
    }
    InterruptsBreakWaits(false);
    StopIfInterrupted();
    InterruptsBreakWaits(true);
  }
  InterruptsBreakWaits(false);
  start.bytes.resize(done);
  start.size = done;
  return start;
}

void CheckStandardOutput(bool binary) {
  if (binary && StdoutIsTerminal()) {
    throw UsageError(
        "-o -: standard output is the terminal, where binary data would only garble the "
        "screen; redirect or pipe it ('-o - > chip.bin', '-o - | xxd'), or choose a text format "
        "(--format ihex or srec)");
  }
}

void WriteStandardOutput(const std::vector<uint8_t>& bytes) {
  UseBinaryStandardStreams();
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    throw FileError(FileErrorKind::IoError, "standard output");
  }
}

}  // namespace lpt::cli
