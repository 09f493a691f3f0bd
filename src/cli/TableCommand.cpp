#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/DumpText.h"
#include "program/Modules.h"

namespace lpt::cli {

void setup_table(CLI::App& app) {
  CLI::App* command =
      app.add_subcommand("table", "Print the window's 16 x 16 byte table as source text");
  command->footer("Example:\n  lpt-eeprom table > table.inc");
  RunOnParse(*command, [] {
    std::fputs(TableText().c_str(), stdout);
    return kExitOk;
  });
}

}  // namespace lpt::cli
