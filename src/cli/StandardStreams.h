#pragma once
// "-" as a file name, as command-line tools take it: standard input where a
// command reads a file, standard output where it writes one. Both are read
// and written as bytes (no line-end translation on Windows).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/BinaryFile.h"

namespace lpt::cli {

bool IsStandardStream(const std::string& path);
// "standard input" for "-", else the path: the name messages use.
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// At most limit bytes of standard input, as ReadFileStart reads a file
// (sizeKnown false). Throws UsageError when standard input is a terminal
// (nobody types an image) or was read already; FileError when it fails.
FileStart ReadStandardInput(size_t limit);

// Throws UsageError when standard output is a terminal and the data is
// binary, which would only garble the screen: checked before the work that
// produces it.
void CheckStandardOutput(bool binary);
// Writes the bytes to standard output and flushes it; FileError when that
// fails (a closed pipe, a full disk).
void WriteStandardOutput(const std::vector<uint8_t>& bytes);

// The platform's part.
bool StdoutIsTerminal();
void UseBinaryStandardStreams();

}  // namespace lpt::cli
