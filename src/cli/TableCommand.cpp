#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "program/ExitCodes.h"
#include "support/DumpText.h"

namespace lpt::cli {

void setup_table(CLI::App& app) {
  CLI::App* command =
      app.add_subcommand("table", "Print the window's 16 x 16 byte table as source text");
  command->footer("Example:\n  lpt-eeprom table > table.inc");
  RunOnParse(*command, [] {
    std::fputs(ByteTableText("\n").c_str(), stdout);
    return kExitOk;
  });
}

}  // namespace lpt::cli
