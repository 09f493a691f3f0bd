#include "cli/ImageFiles.h"

#include "cli/CommandRunner.h"
#include "cli/StandardStreams.h"
#include "session/ChipSession.h"
#include "support/RunErrors.h"

namespace lpt::cli {

LoadedImage LoadInputImage(const std::string& path, const ImageOptions& options,
                           const ChipPlan& plan) {
  LoadedImage image;
  if (IsStandardStream(path)) {
    const ImageFormat format = FormatFor(options, path);
    image = ImageFromFile(ReadStandardInput(ImageReadLimit(format, plan)), InputName(path), format,
                          options, plan);
  } else {
    image = LoadImage(path, options, plan);
  }
  WarnAbout(image.note);
  return image;
}

std::vector<uint8_t> LoadInputDump(const std::string& path) {
  if (!IsStandardStream(path)) return LoadDump(path);
  return DumpFromFile(ReadStandardInput(DumpReadLimit()), InputName(path));
}

std::vector<uint8_t> ReadWholeInput(const std::string& path, size_t limit) {
  if (!IsStandardStream(path)) return ReadWholeFile(path, OpenMode::ReadOnly, limit);
  FileStart start = ReadStandardInput(limit + 1);
  if (start.bytes.size() > limit) {
    throw UsageError(InputName(path) + " " + SizeText(start) + ", more than the " +
                     std::to_string(limit) + " bytes read here");
  }
  return std::move(start.bytes);
}

void WarnAbout(const std::string& note) {
  if (!note.empty()) ReportError("warning: " + note);
}

void CheckOutput(const std::string& path, const ImageOptions& options) {
  if (!IsStandardStream(path)) {
    CheckOutputFile(path);
    return;
  }
  CheckStandardOutput(FormatFor(options, path) == ImageFormat::Binary);
  SummariesToStderr();
}

void SaveOutputImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan,
                     std::vector<uint8_t> bytes) {
  if (!IsStandardStream(path)) {
    SaveImage(path, options, plan, std::move(bytes));
    return;
  }
  WriteStandardOutput(ImageFileBytes(path, options, plan, std::move(bytes)));
}

void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (IsStandardStream(path)) {
    WriteStandardOutput(bytes);
  } else {
    WriteFileAtomically(path, bytes);
  }
}

}  // namespace lpt::cli
