/*
 * Registers the merge subcommand, which builds one dump from the start of one file and the rest of
 * another. Parsing fills a shared options struct; the callback then checks the output, loads both
 * inputs, merges them and writes the result. With a split of 32, bytes 0 to 31 come from A and the
 * rest from B.
 */
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/ChipOptions.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/DumpMerge.h"
#include "cli/ImageFiles.h"
#include "cli/ParseErrors.h"
#include "formats/ImageFile.h"
#include "program/ExitCodes.h"
#include "session/ChipSession.h"
#include "support/BinaryFile.h"

namespace lpt::cli {

namespace {

// Where the window's merge switches from the first dump to the second.
constexpr size_t kWindowSplitBytes = 32;

struct MergeOptions {
  std::string first;
  std::string second;
  std::string output;
  // The --split help text repeats this default as 32, so change both together.
  size_t split = kWindowSplitBytes;
};

int run_merge(const MergeOptions& options) {
  // The output comes first, so a refused path costs no reading or merging.
  CheckOutput(options.output, {});
  const std::vector<uint8_t> first = LoadInputDump(options.first);
  const std::vector<uint8_t> second = LoadInputDump(options.second);
  const std::vector<uint8_t> merged =
      MergeDumps(first, options.first, second, options.second, options.split);
  WriteOutput(options.output, merged);
  return kExitOk;
}

}  // namespace

void setup_merge(CLI::App& app) {
  // The parser writes into this struct after setup_merge has returned; the callback's copy of the
  // pointer keeps it alive.
  auto options = std::make_shared<MergeOptions>();
  CLI::App* command =
      app.add_subcommand("merge", "Merge two dumps: the start of A, the rest of B, into OUT");
  command->add_option("A", options->first, "Dump giving bytes before --split")->required();
  command->add_option("B", options->second, "Dump giving bytes from --split on")->required();
  command->add_option("-o,--output", options->output, "The merged dump (- for standard output)")
      ->required();
  command->add_option("--split", options->split, "First byte taken from B (default 32)")
      ->check(Number())
      ->type_name("N");
  command->footer(
      "Example:\n"
      "  lpt-eeprom merge uncoded8.bin uncoded.bin -o modif3.bin\n"
      "A and B must be the same size; OUT appears only complete.");
  RunOnParse(*command, [options] { return run_merge(*options); });
}

}  // namespace lpt::cli
