/*
 * Registers the write subcommand and carries it out. setup_write binds the command line to one
 * WriteOptions; run_write turns that into a chip plan, loads the image for the plan's range and
 * passes a WriteRequest to the gang path or the single-chip path. The image is loaded before
 * either path is called, so a file that does not fit ends the run by an exception first. The
 * image's per-byte flags go into the request with its bytes, and later decide which check values
 * the summary can give.
 */
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/ChipWrite.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/GangCommands.h"
#include "cli/ImageFiles.h"
#include "cli/SlowerRetry.h"
#include "cli/StandardStreams.h"
#include "cli/Summary.h"
#include "formats/ImageFile.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

namespace {

struct WriteOptions {
  ChipOptions chip;
  ImageOptions image;
  std::string input;
  // Also narrows the summary: for a sparse image, check values then cover only the bytes written.
  bool noVerify = false;
  bool retrySlower = false;
};

// "256 of 512 bytes" for an image that leaves bytes out, else "512 bytes".
std::string AmountText(const LoadedImage& image) {
  const std::string total = std::to_string(image.bytes.size()) + " bytes";
  return image.whole() ? total : std::to_string(image.bytesSet) + " of " + total;
}

int run_write(const WriteOptions& options) {
  ChipPlan plan = PlanChip(options.chip);
  // Comes before the load because the image is fitted to plan.length and HEX addresses are checked
  // against plan.offset.
  PlanRange(plan, options.image);
  const LoadedImage image = LoadInputImage(options.input, options.image, plan);
  if (!image.whole()) {
    Say(options.chip, InputName(options.input) + " writes " + AmountText(image) +
                          "; the rest are left as they are");
  }

  // A sparse image goes to the chip run by run; the bytes between the runs
  // are never written. The fast path reads the range first and writes only
  // what differs. The read-back covers the whole range, so that the check
  // values below are those of the chip as it now is, the bytes left alone
  // included.
  WriteRequest request = ImageRequest(image.bytes, image.set);
  request.verify = !options.noVerify;
  if (GangChosen(options.chip)) {
    // The retry choice goes to this check alone; GangWrite is not given it.
    CheckGangOptions(options.retrySlower);
    return GangWrite(options.chip, plan, request,
                     "write " + AmountText(image) + " to " + ChipLabel(plan) + " in every socket",
                     std::string(options.noVerify ? "wrote " : "wrote and verified ") +
                         std::to_string(image.bytesSet) + " bytes of " + InputName(options.input) +
                         " to " + ChipLabel(plan));
  }
  const std::optional<WriteResult> result =
      RunChipWrite(options.chip, plan, "write " + AmountText(image) + " to " + ChipLabel(plan),
                   request, options.retrySlower);
  // An empty result ends here with no summary, so the code below can dereference result.
  if (!result) return kExitVerifyMismatch;

  // bytesSet counts what the file supplies, even where the chip already held the same value;
  // SkippedText reports the skipped part.
  std::string summary = std::string(options.noVerify ? "wrote " : "wrote and verified ") +
                        std::to_string(image.bytesSet) + " bytes of " + InputName(options.input) +
                        " to " + ChipLabel(plan) + " " + TookText() + SkippedText(result->skipped) +
                        "; ";
  const bool verbose = options.chip.verbose;
  if (!options.noVerify) {
    summary +=
        (image.whole() ? "" : "the range now: ") + ChecksumText(plan, result->readBack, verbose);
  } else if (image.whole()) {
    // A whole image names every byte of the range, so its own bytes can stand in for the
    // read-back.
    summary += ChecksumText(plan, image.bytes, verbose);
  } else {
    // Without the read-back the bytes left alone are unknown.
    std::vector<uint8_t> written;
    // Packs the set bytes together and drops the gaps: with 256 of 512 bytes set, the check values
    // cover 256 bytes, with no 0xFF filler among them.
    for (size_t i = 0; i < image.bytes.size(); ++i) {
      if (image.set[i]) written.push_back(image.bytes[i]);
    }
    summary += "the bytes written: " + ChecksumText(plan, written, verbose);
  }
  Say(options.chip, summary);
  return kExitOk;
}

}  // namespace

void setup_write(CLI::App& app) {
  // Shared because CLI11 keeps references to these fields and fills them during the parse, after
  // this function has returned. The callback's copy of the pointer keeps them alive; a local
  // WriteOptions would leave both dangling.
  auto options = std::make_shared<WriteOptions>();
  CLI::App* command = app.add_subcommand("write", "Write a file into the chip, then verify it");
  AddChipOptions(*command, options->chip);
  AddImageOptions(*command, options->image, true);
  AddWriteOptions(*command, options->chip);
  command
      ->add_option("-i,--input", options->input, "The image file to write (- for standard input)")
      ->required();
  command->add_flag("--no-verify", options->noVerify, "Do not read the chip back");
  AddRetrySlowerOption(*command, options->retrySlower);
  command->footer(
      "Examples:\n"
      "  lpt-eeprom write -c 25040 -i chip.bin\n"
      "  lpt-eeprom write -c 93C46 --word-order be -i dump.hex\n"
      "The whole image is checked before the chip is touched. A HEX or S-record file\n"
      "writes only the bytes it holds; the rest of the chip is left as it is (--pad\n"
      "writes 0xFF there). The chip is read first and only the pages (25xx) or words\n"
      "(93xx) that differ are written (--all writes everything); a 25xx write clears\n"
      "the block-protect bits where it needs to and says so (--timing reference\n"
      "always clears them). Exit code 1 when the read-back differs; 2 when the chip\n"
      "does not answer or stays busy.");
  RunOnParse(*command, [options] { return run_write(*options); });
}

}  // namespace lpt::cli
