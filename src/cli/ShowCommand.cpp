#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/ChipOptions.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/ImageFiles.h"
#include "cli/ParseErrors.h"
#include "cli/StandardStreams.h"
#include "formats/ImageFile.h"
#include "program/ExitCodes.h"
#include "support/BinaryFile.h"
#include "support/DumpText.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

struct ShowOptions {
  std::string file;
  std::optional<std::string> offset;
  std::optional<std::string> length;
  size_t columns = 16;
};

int run_show(const ShowOptions& options) {
  const uint32_t offset = options.offset ? ParseCount(*options.offset, "--offset") : 0;
  std::optional<uint32_t> length;
  if (options.length) length = ParseCount(*options.length, "--length");
  const std::vector<uint8_t> bytes = LoadInputDump(options.file);
  if (offset > bytes.size() || (length && *length > bytes.size() - offset)) {
    throw UsageError("--offset/--length reach past the end of " + InputName(options.file) + " (" +
                     std::to_string(bytes.size()) + " bytes)");
  }
  const size_t end = length ? offset + *length : bytes.size();
  const std::vector<uint8_t> shown(bytes.begin() + offset,
                                   bytes.begin() + static_cast<std::ptrdiff_t>(end));
  // An empty result would look like a tool that did nothing.
  if (shown.empty()) ReportError(InputName(options.file) + ": no bytes to show");
  std::fputs(BytesText(shown, options.columns, "\n").c_str(), stdout);
  return kExitOk;
}

}  // namespace

void setup_show(CLI::App& app) {
  auto options = std::make_shared<ShowOptions>();
  CLI::App* command = app.add_subcommand("show", "Print the bytes of a dump as source text");
  command->add_option("file", options->file, "The dump file (- for standard input)")->required();
  command->add_option("--offset", options->offset, "First byte (default 0)");
  command->add_option("--length", options->length, "Number of bytes (default: to the end)");
  command->add_option("--columns", options->columns, "Entries per line (default 16)")
      ->check(NumberFrom(1, 4096))
      ->type_name("N");
  command->footer(
      "Examples:\n"
      "  lpt-eeprom show data.bin\n"
      "  lpt-eeprom show data.bin --length 18 --columns 18   # the window's first bytes");
  RunOnParse(*command, [options] { return run_show(*options); });
}

}  // namespace lpt::cli
