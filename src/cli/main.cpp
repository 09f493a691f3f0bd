// lpt-eeprom: the command-line tool. Each subcommand lives in its own file;
// this only wires them up and turns the parse result into the exit code.
#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/ParseErrors.h"
#include "program/ExitCodes.h"
#include "program/Version.h"

int main(int argc, char** argv) {
  using namespace lpt::cli;
  CLI::App app(
      "lpt-eeprom: read and write 25-series (SPI), 93-series (Microwire) and 24-series (I2C) "
      "EEPROMs in a socket or on a cable on the parallel port.",
      kProgramName);
  // A call without a subcommand is a parse error to CLI11, and so ends in kExitUsage.
  app.require_subcommand(1);
  app.set_version_flag("--version", lpt::VersionLine(kProgramName),
                       "The version, and the commit it was built from");
  app.failure_message(FailureText);
  app.footer(
      "Examples:\n"
      "  lpt-eeprom read -c 25040 -o chip.bin\n"
      "  lpt-eeprom write -c 93C66 -i chip.bin --port sim\n"
      "  lpt-eeprom detect\n"
      "Port: --port, else $LPT_EEPROM_PORT, else auto. Adapter: --adapter, else\n"
      "$LPT_EEPROM_ADAPTER, else the socket (see: lpt-eeprom adapters).\n"
      "Files: raw binary, Intel HEX (.hex .ihx .ihex) or Motorola S-record (.s19 .s28\n"
      ".s37 .srec .mot), by extension or --format.\n"
      "Exit codes: 0 success, 1 verify mismatch (diff: the dumps differ), 2 no port\n"
      "access (or the port stopped answering), 3 bad usage or input, 4 file error,\n"
      "5 no chip answers as the chosen part (empty socket, a stuck data-out line,\n"
      "another address width; --force goes on), 130 interrupted (Ctrl-C; 128 + the\n"
      "signal for others: 129 SIGHUP, 143 SIGTERM).\n"
      "Run 'lpt-eeprom COMMAND --help' for the options and an example of each command.");

  // Each command must be registered before the parse; the order here is also the order in which
  // --help lists them.
  setup_read(app);
  setup_write(app);
  setup_verify(app);
  setup_erase(app);
  setup_fill(app);
  setup_status(app);
  setup_chips(app);
  setup_info(app);
  setup_table(app);
  setup_show(app);
  setup_merge(app);
  setup_diff(app);
  setup_detect(app);
  setup_adapters(app);
  setup_selftest(app);
  setup_ports(app);
  setup_produce(app);

  // Goes before the parse because CLI11 runs the chosen command's callback inside app.parse.
  InstallInterruptHandler();
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& done) {
    // RuntimeError derives from ParseError, so this handler must stay first. Below it, a command's
    // exit code 1 for a verify mismatch would be turned into kExitUsage.
    return done.get_exit_code();  // a command ran and has reported
  } catch (const CLI::ParseError& error) {
    // --help and --version arrive as ParseErrors too; exit prints their text and returns 0.
    // CLI11's own nonzero codes are folded into kExitUsage, so that they do not clash with the
    // documented ones.
    const int code = app.exit(error);
    return code == 0 ? lpt::kExitOk : lpt::kExitUsage;
  }
  return lpt::kExitOk;
}
