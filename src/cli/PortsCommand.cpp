#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "hardware/PortList.h"
#include "program/ExitCodes.h"
#include "support/FileUnit.h"

namespace lpt::cli {

namespace {

// No port is an answer (exit 0); a list that cannot be read is not.
int run_ports() {
  // The system folder, where Windows' device-list library is loaded from.
  FileUnitStartUp();
  const PortListing listing = ListParallelPorts();
  FileUnitShutDown();
  const std::string text = PortListText(listing);
  if (!listing.problem.empty() && listing.ports.empty()) {
    ReportError(text.substr(0, text.size() - 1));
    return kExitNoPortAccess;
  }
  std::fputs(text.c_str(), stdout);
  return kExitOk;
}

}  // namespace

void setup_ports(CLI::App& app) {
  CLI::App* command =
      app.add_subcommand("ports", "List the parallel ports this system has, with their bases");
  command->footer(
      "Example:\n"
      "  lpt-eeprom ports\n"
#if defined(_WIN32)
      "From the system's device list: each LPT port with the I/O ranges it was given.\n"
#else
      "From the kernel's list (/proc/sys/dev/parport) and the ppdev devices (/dev/parport*).\n"
#endif
      "A card's base goes to the chip commands with --base.");
  RunOnParse(*command, [] { return run_ports(); });
}

}  // namespace lpt::cli
