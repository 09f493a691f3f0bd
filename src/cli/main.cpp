// lpt-eeprom: the command-line tool. Each subcommand lives in its own file;
// this only wires them up and turns the parse result into the exit code.
#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "program/ExitCodes.h"
#include "program/Version.h"

namespace {

constexpr const char* kProgramName = "lpt-eeprom";

// CLI11's own errors ("--format: xyz not in {bin,ihex,srec}") read like the
// tool's: every line starts with the program's name, and the hint names the
// command whose options were wrong.
std::string FailureText(const CLI::App* app, const CLI::Error& error) {
  std::string command = kProgramName;
  for (const CLI::App* sub = app; sub != nullptr;) {
    const auto parsed = sub->get_subcommands();
    sub = parsed.empty() ? nullptr : parsed.front();
    if (sub != nullptr) command += " " + sub->get_name();
  }
  std::string what = error.what();
  // "A subcommand is required" hides a mistyped command or option.
  if (app->get_subcommands().empty() && !app->remaining().empty()) {
    what = "unknown command or option '" + app->remaining().front() + "'";
  }
  while (!what.empty() && what.back() == '\n') what.pop_back();
  std::string text;
  size_t start = 0;
  for (size_t end; (end = what.find('\n', start)) != std::string::npos; start = end + 1) {
    text += std::string(kProgramName) + ": " + what.substr(start, end - start) + "\n";
  }
  text +=
      std::string(kProgramName) + ": " + what.substr(start) + " (see '" + command + " --help')\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lpt::cli;
  CLI::App app(
      "lpt-eeprom: read and write 25-series (SPI) and 93-series (Microwire) EEPROMs "
      "in a socket on the parallel port.",
      kProgramName);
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

  InstallInterruptHandler();
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& done) {
    return done.get_exit_code();  // a command ran and has reported
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? lpt::kExitOk : lpt::kExitUsage;
  }
  return lpt::kExitOk;
}
