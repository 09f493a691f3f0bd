/*
 * Probes the socket, prints what was found as plain lines or one JSON object, and picks an exit
 * code from it. run_detect opens a session, lets DetectChip do the reads and a write probe if
 * asked for, closes the session and only then prints. The JSON is put together by hand from small
 * helpers that return finished JSON values, so DetectionJson only joins them with keys and commas.
 * Findings go to stdout and failures to stderr, which keeps the --json output parseable.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "cli/ChipOptions.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/TerminalUi.h"
#include "program/ExitCodes.h"
#include "session/ChipSession.h"
#include "session/Detect.h"

namespace lpt::cli {

namespace {

struct DetectOptions {
  SessionOptions session;
  bool json = false;
  bool writeProbe = false;
};

// Escapes the quote, the backslash and control bytes; bytes from 0x80 up pass through as they are,
// so UTF-8 text stays UTF-8. The cast to unsigned char matters where char is signed: such a byte
// would be negative and count as a control character.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// each must return a std::string, since + joins it to a literal; no items give "[]".
template <typename T, typename Each>
std::string JsonList(const std::vector<T>& items, Each each) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + each(items[i]);
  return out + "]";
}

std::string JsonNumber(std::optional<int> value) {
  return value ? std::to_string(*value) : "null";
}

std::string JsonBool(bool value) {
  return value ? "true" : "false";
}

// The names carry their JSON quotes already, so the result goes in as it is; None leaves the
// switch and gives a bare null.
std::string StoppedJson(ProbeStop stopped) {
  switch (stopped) {
    case ProbeStop::PortFailed:
      return "\"port-failed\"";
    case ProbeStop::ChipBusy:
      return "\"chip-busy\"";
    case ProbeStop::None:
      break;
  }
  return "null";
}

// The schema is set out in docs/detection.md ("detect --json").
std::string DetectionJson(const Detection& d) {
  std::string family = "null";
  if (d.family) {
    // A family that is neither Spi25 nor Microwire93 is shown as "24", so a new family needs its
    // own branch.
    family = *d.family == ChipFamily::Spi25         ? "\"25\""
             : *d.family == ChipFamily::Microwire93 ? "\"93\""
                                                    : "\"24\"";
  }
  const auto name = [](const ChipInfo& chip) { return JsonString(std::string(chip.name)); };
  const auto size = [](uint32_t bytes) { return std::to_string(bytes); };
  const auto probe = [](const MarkerProbe& p) {
    const auto number = [](uint32_t value) { return std::to_string(value); };
    return "{\"address\": " + std::to_string(p.address) +
           ", \"original\": " + std::to_string(p.original) +
           ", \"marker\": " + std::to_string(p.marker) + ", \"took\": " + JsonBool(p.took) +
           ", \"aliased\": " + JsonBool(p.aliased) + ", \"restored\": " + JsonBool(p.restored) +
           ", \"stopped\": " + StoppedJson(p.stopped) +
           ", \"changed\": " + JsonList(p.changed, number) + "}";
  };
  std::string out = "{\n";
  out += "  \"socket\": " + JsonString(SocketStateText(d.state)) + ",\n";
  out += "  \"family\": " + family + ",\n";
  out += "  \"status\": [" + std::to_string(d.status.before) + ", " +
         std::to_string(d.status.enabled) + ", " + std::to_string(d.status.disabled) + "],\n";
  // An empty family compares unequal to I2c24, so the SPI count is used then too, and shows as
  // null when unset.
  out += "  \"addressBytes\": " +
         JsonNumber(d.family == ChipFamily::I2c24 ? d.i2cAddressBytes : d.spiAddressBytes) + ",\n";
  out += "  \"addressBits\": {\"orgHigh\": " + JsonNumber(d.bitsOrgHigh) +
         ", \"orgLow\": " + JsonNumber(d.bitsOrgLow) + "},\n";
  out += "  \"sizes\": " + JsonList(d.sizes, size) + ",\n";
  // Null unless a chip was found, whatever d.certainty holds then.
  out += "  \"certainty\": " +
         (d.state == SocketState::Chip ? JsonString(CertaintyText(d.certainty)) : "null") + ",\n";
  out += "  \"part\": " + (d.part ? name(*d.part) : "null") + ",\n";
  out += "  \"orgTied\": " + (d.orgTied ? name(*d.orgTied) : "null") + ",\n";
  out += "  \"candidates\": " + JsonList(d.candidates, name) + ",\n";
  out += "  \"writeProbes\": " + JsonList(d.probes, probe) + ",\n";
  out += "  \"findings\": " + JsonList(d.findings, JsonString) + "\n";
  return out + "}\n";
}

int run_detect(const DetectOptions& options) {
  // The question on a real port is asked with this text; it stays empty when no write probe was
  // requested.
  const std::string change =
      options.writeProbe ? "write a marker byte into the chip and restore it, where the reads "
                           "leave its size undecided"
                         : "";
  ChipSession session(options.session, change, TerminalUi());
  const Detection detection = DetectChip({options.writeProbe}, InterruptFlag());
  // Only the last probe is looked at: one that stopped is taken to be the final one.
  const bool stopped =
      !detection.probes.empty() && detection.probes.back().stopped != ProbeStop::None;
  // Without a stopped probe a Close failure is thrown on, and ends the command before the findings
  // are printed; after a stopped probe the failure is queued and shown last.
  if (!stopped) {
    session.Close();
  } else {
    // The findings say what the probe left: they come out even where the
    // power-down fails on a port that has stopped answering.
    try {
      session.Close();
    } catch (const std::exception& error) {
      ReportAfterwards(std::string("while powering down: ") + error.what(), kExitVerifyMismatch);
    }
  }

  if (options.json) {
    std::fputs(DetectionJson(detection).c_str(), stdout);
  } else {
    for (const std::string& line : detection.findings) std::printf("%s\n", line.c_str());
  }
  // Checked before the socket state: an unrestored byte ends the command with kExitVerifyMismatch
  // even when the chip was identified. The first such probe decides, after the findings are out.
  for (const MarkerProbe& probe : detection.probes) {
    if (!probe.restored) {
      ReportError(probe.stopped == ProbeStop::PortFailed
                      ? "the port failed during the write probe (" + probe.fault +
                            "): " + probe.left
                      : "the write probe could not restore its byte: " + probe.left);
      return kExitVerifyMismatch;
    }
  }
  return detection.state == SocketState::Chip ? kExitOk : kExitChipCheck;
}

}  // namespace

void setup_detect(CLI::App& app) {
  // CLI11 keeps references into the struct until it parses, after this function has returned; the
  // copy of the pointer in the RunOnParse lambda keeps it alive.
  auto options = std::make_shared<DetectOptions>();
  CLI::App* command = app.add_subcommand(
      "detect", "Tell what the socket holds: no chip, a stuck line, or which part and how sure");
  command->add_option("--port", options->session.port, PortHelp());
  command->add_option("--base", options->session.base,
                      "Base address of the parallel port (default 0x378), e.g. 0xD010");
  AddAdapterOption(*command, options->session);
  command->add_option("--trace", options->session.trace,
                      "Write the simulated socket's line trace to FILE.vcd at the end");
  command->add_flag("--json", options->json,
                    "One JSON object on stdout (schema: docs/detection.md in the source)");
  command->add_flag("--write-probe", options->writeProbe,
                    "Where the reads leave the size open, write a marker byte at a boundary, "
                    "look for it at 0 and restore the byte (asks first on a real port)");
  command->add_flag("--yes", options->session.yes, "Do not ask before a write probe");
  command->add_flag("-v,--verbose", options->session.verbose, "Also the port start-up report");
  command->footer(
      "Examples:\n"
      "  lpt-eeprom detect\n"
      "  lpt-eeprom detect --port sim:25640 --json\n"
      "  lpt-eeprom detect --write-probe --yes\n"
      "Nothing is written without --write-probe: the 25xx look sets and clears the\n"
      "write-enable latch, the 93xx look starts a READ and drops it. The size comes\n"
      "from where the content repeats (a read past the end wraps to 0); an erased\n"
      "chip repeats everywhere, so the sizes that remain are listed. --write-probe\n"
      "writes one byte (or word) at a time and restores it at once: a power loss in\n"
      "between is the one risk, and would leave the flipped marker in that byte.\n"
      "Exit code 0 when a chip answers, 5 when none does (or data-out is stuck), 1\n"
      "when a write probe could not restore its byte.");
  RunOnParse(*command, [options] { return run_detect(*options); });
}

}  // namespace lpt::cli
