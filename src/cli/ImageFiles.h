#pragma once
// The files a command reads and writes, as the command line names them: a
// path, or "-" for standard input or output (cli/StandardStreams.h). A
// reader's note on a file it takes all the same goes to stderr as a warning.
#include <string>
#include <vector>

#include "formats/ImageFile.h"

namespace lpt::cli {

// LoadImage, or the image on standard input for "-".
LoadedImage LoadInputImage(const std::string& path, const ImageOptions& options,
                           const ChipPlan& plan);
// LoadDump, or the dump on standard input.
std::vector<uint8_t> LoadInputDump(const std::string& path);
// ReadWholeFile, or the whole of standard input, at most limit bytes.
std::vector<uint8_t> ReadWholeInput(const std::string& path, size_t limit = kWholeFileLimitBytes);
// The reader's note on a file it took, as a warning; nothing for none.
void WarnAbout(const std::string& note);

// Before the work: CheckOutputFile, or for "-" that standard output can
// take the format (no binary to a terminal). From then on the summary lines
// go to stderr, so that standard output holds only the file.
void CheckOutput(const std::string& path, const ImageOptions& options);
// SaveImage, or the same bytes on standard output.
void SaveOutputImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan,
                     std::vector<uint8_t> bytes);
// WriteFileAtomically, or standard output.
void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace lpt::cli
