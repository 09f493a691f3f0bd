#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "cli/ChipOptions.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "hardware/DelUnit.h"
#include "hardware/FastLines.h"
#include "hardware/PortChoice.h"
#include "hardware/nthard.h"
#include "program/ExitCodes.h"
#include "program/Modules.h"
#include "support/FileUnit.h"

namespace lpt::cli {

namespace {

struct InfoOptions {
  std::optional<std::string> port;
  std::optional<std::string> base;
};

// Under the probe's line of a real port: a read of 0x71 looks odd in a tool
// for the printer port, so say why it is there.
constexpr const char* kWhyPort0x71 =
    "  why 0x71: the real-time clock's data port, on every PC and unchanged by a read; if this\n"
    "  one read faults, port instructions need the driver to open the range to this process\n";

std::string WithProbeExplained(std::string report, const PortChoice& port) {
  const bool realProbe =
      port.kind == PortChoice::Kind::Auto || port.kind == PortChoice::Kind::Direct;
  const size_t probe = report.find("\nprobe: ");
  if (!realProbe || probe == std::string::npos) return report;
  const size_t end = report.find('\n', probe + 1);
  return report.insert(end == std::string::npos ? report.size() : end + 1, kWhyPort0x71);
}

// Start-up as every chip command runs it, without powering the socket.
int run_info(const InfoOptions& options) {
  PortChoice port =
      PortChoiceFrom(options.port ? &*options.port : nullptr, std::getenv("LPT_EEPROM_PORT"));
  if (options.base) port.base = ParsePortBase(*options.base);
  port.inpoutAfterNtport = true;  // as every chip command
  ConfigurePorts(port);
  for (const std::string& note : ActivePort->SetUpNotes()) ReportError(note);
  ModuleChain chain(StandardModules());
  if (!chain.StartUp()) {
    // The chain has shut down again and the delay was never calibrated.
    std::printf("%sstart-up stopped at port access\n",
                WithProbeExplained(PortAccessReport(), port).c_str());
    return kExitNoPortAccess;
  }
  std::printf("%s", WithProbeExplained(PortAccessReport(), port).c_str());
  std::printf("LoopsPerMicrosecond: %lld\n", static_cast<long long>(LoopsPerMicrosecond));
  // What the fast path's waits rest on: the socket declares it, a real port
  // is timed here as a fast command times it.
  std::string access;
  try {
    access = PortAccessText();
  } catch (const PortFault& fault) {
    access = std::string("not timed: ") + fault.what();
  }
  std::printf("Port access: %s\n", access.c_str());
  std::printf("ExeDir: %s\n", ExeDir.c_str());
  chain.ShutDown();
  return kExitOk;
}

}  // namespace

void setup_info(CLI::App& app) {
  auto options = std::make_shared<InfoOptions>();
  CLI::App* command = app.add_subcommand(
      "info",
      "Start up as a chip command would and report: port, probe, driver, delay, port speed");
  command->add_option("--port", options->port, PortHelp());
  command->add_option("--base", options->base, "Base address of the parallel port (0x378)");
  command->footer(
      "Examples:\n"
      "  lpt-eeprom info\n"
      "  lpt-eeprom info --port ppdev:/dev/parport1\n"
      "The probe of a real port reads port 0x71 (the real-time clock) once, to learn whether\n"
      "this process may use port instructions or needs the driver.\n"
      "Exit code 2 when port access cannot be had; the report says what was tried.");
  RunOnParse(*command, [options] { return run_info(*options); });
}

}  // namespace lpt::cli
